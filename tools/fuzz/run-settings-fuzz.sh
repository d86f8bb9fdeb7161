#!/usr/bin/env bash
# Fuzzes the printer settings record reader under AddressSanitizer and UndefinedBehaviorSanitizer (run by hand).
#   tools/fuzz/run-settings-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# one well-formed record and fails on any sanitizer report, crash, leak or hang, the input saved.
set -euo pipefail
seconds=${1:-600}
NAME=settings
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_device_settings
# A4 portrait record: size 24, no tail, fields, orientation 1, paper 9,
# length 2970, width 2100, one copy, no source, 600 dpi, colour.
printf '\x18\x00\x00\x00\x03\x0f\x00\x00\x01\x00\x09\x00\x9a\x0b\x34\x08\x01\x00\x00\x00\x58\x02\x02\x00' \
  > "$work/a4.bin"
asan_fuzz_run fuzz_device_settings "$seconds" 8192
