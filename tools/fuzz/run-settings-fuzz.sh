#!/usr/bin/env bash
# Fuzzes the printer settings record reader under AddressSanitizer (run by hand).
#   tools/fuzz/run-settings-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# one well-formed record and fails on any crash, leak or hang.
set -euo pipefail
seconds=${1:-600}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DOB_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" >/dev/null
cmake --build "$build" -j3 --target fuzz_device_settings
work="$build/fuzz-settings-corpus"
mkdir -p "$work"
# A4 portrait record: size 24, no tail, fields, orientation 1, paper 9,
# length 2970, width 2100, one copy, no source, 600 dpi, colour.
printf '\x18\x00\x00\x00\x03\x0f\x00\x00\x01\x00\x09\x00\x9a\x0b\x34\x08\x01\x00\x00\x00\x58\x02\x02\x00' \
  > "$work/a4.bin"
cd "$build/bin"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
exec ./fuzz_device_settings -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$work"
