#!/usr/bin/env bash
# Fuzzes the reader of the program's settings files (CP932 decoding, the
# "Input #" and "Line Input #" readings, numbers read from the values, the
# quoted write form read back) under AddressSanitizer (run by hand).
#   tools/fuzz/run-seqfile-fuzz.sh [seconds]    default 600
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
cmake --build "$build" -j3 --target fuzz_settings_files
work="$build/fuzz-seqfile-corpus"
mkdir -p "$work"
# Quoted values with commas, a value with trailing blanks and tabs, numbers,
# CP932 text ("見本" 8C A9 96 7B), a lone CR, an unclosed quote.
printf '"1","0","a,b"\r\n 12 , 3.5\t,\r\n' > "$work/options.dat"
printf '"\x8c\xa9\x96\x7b","100-0001",""\r\n' > "$work/user.dat"
printf ' 10  1 \r\nline two\rthird\n"open\r\n' > "$work/zeiritu.isu"
cd "$build/bin"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
exec ./fuzz_settings_files -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$work"
