#!/usr/bin/env bash
# Fuzzes the report template loader under AddressSanitizer (run by hand).
#   tools/fuzz/run-engine-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer on a working
# copy of the seed corpus and fails on any crash, leak or hang.
set -euo pipefail
seconds=${1:-600}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DOB_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" >/dev/null
cmake --build "$build" -j3 --target fuzz_engine_load KTTestCtrl
work="$build/fuzz-corpus"
mkdir -p "$work"
cp -n "$root"/tests/fuzz/engine/corpus/* "$work"/ 2>/dev/null || true
cd "$build/bin"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
exec ./fuzz_engine_load -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 "$work"
