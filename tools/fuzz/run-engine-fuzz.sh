#!/usr/bin/env bash
# Fuzzes the report template loader under AddressSanitizer (run by hand).
#   tools/fuzz/run-engine-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer on a working
# copy of the seed corpus and fails on any crash, leak or hang.
set -euo pipefail
seconds=${1:-600}
NAME=engine
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_engine_load KTTestCtrl
cp -n "$root"/tests/fuzz/engine/corpus/* "$work"/ 2>/dev/null || true
asan_fuzz_run fuzz_engine_load "$seconds" 65536
