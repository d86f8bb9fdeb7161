#!/usr/bin/env bash
# Fuzzes the report template loader, with the program's object library,
# under AddressSanitizer and UndefinedBehaviorSanitizer (run by hand); every
# template that loads is drawn onto a page too.
#   tools/fuzz/run-engine-fuzz.sh [seconds] [templates folder]
#        default 600 and build/data-pristine (the shipped templates the
#        ordinary build wrote; left out when missing)
# Builds a separate clang build in build-fuzz, runs libFuzzer on a working
# copy of the seed corpus and the shipped templates, every one of them within
# the input size, and fails on any sanitizer report, crash, leak or hang, the
# input saved in build-fuzz/fuzz-engine-crashes.
set -euo pipefail
seconds=${1:-600}
NAME=engine
. "$(dirname "$0")/asan-fuzz.sh"
templates=${2:-$root/build/data-pristine}
asan_fuzz_build fuzz_engine_load KTCTRL30
cp -n "$root"/tests/fuzz/engine/corpus/* "$work"/ 2>/dev/null || true
if ls "$templates"/*.v30 >/dev/null 2>&1; then
  cp -n "$templates"/*.v30 "$work"/
else
  echo "(no shipped templates in $templates: the seed corpus alone)"
fi
largest=$(find "$work" -maxdepth 1 -type f -printf '%s\n' | sort -n | tail -n 1)
asan_fuzz_run fuzz_engine_load "$seconds" "$(( ${largest:-65536} > 65536 ? largest + 4096 : 65536 ))"
