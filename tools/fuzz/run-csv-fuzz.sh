#!/usr/bin/env bash
# Fuzzes the CSV reader of the CSV import (lines, code pages, the field
# split and the saved line form) under AddressSanitizer (run by hand).
#   tools/fuzz/run-csv-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# a few small files and fails on any crash, leak or hang.
set -euo pipefail
seconds=${1:-600}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DOB_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" >/dev/null
cmake --build "$build" -j3 --target fuzz_csv_reader
work="$build/fuzz-csv-corpus"
mkdir -p "$work"
# CP932 ("釘" 93 42, "本" 96 7B), lone CR and bare LF line ends, a UTF-8
# file with its byte-order mark, quotes doubled and left open.
printf 'a,,"b,c", d \r\n\x93\x42,3,1500\r\n' > "$work/cp932.csv"
printf '"12""x",y,\rz\n"open,\r\n' > "$work/ends.csv"
printf '\xef\xbb\xbf\xe9\x87\x98,"\xe6\x9c\xac"\r\n' > "$work/utf8.csv"
cd "$build/bin"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
exec ./fuzz_csv_reader -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$work"
