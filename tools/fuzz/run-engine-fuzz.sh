#!/usr/bin/env bash
# Fuzzes the report template loader, with the program's object library,
# under AddressSanitizer and UndefinedBehaviorSanitizer (run by hand).
#   tools/fuzz/run-engine-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer on a working
# copy of the seed corpus and fails on any sanitizer report, crash, leak or
# hang, the input saved in build-fuzz/fuzz-engine-crashes.
set -euo pipefail
seconds=${1:-600}
NAME=engine
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_engine_load KTCTRL30
cp -n "$root"/tests/fuzz/engine/corpus/* "$work"/ 2>/dev/null || true
asan_fuzz_run fuzz_engine_load "$seconds" 65536
