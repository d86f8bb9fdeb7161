#!/usr/bin/env bash
# Fuzzes the split of text pasted from the clipboard (rows by line feed,
# cells by TAB) under AddressSanitizer (run by hand).
#   tools/fuzz/run-clipboard-fuzz.sh [seconds]    default 600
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
cmake --build "$build" -j3 --target fuzz_clipboard_split
work="$build/fuzz-clipboard-corpus"
mkdir -p "$work"
# Rows in CR LF and bare LF, a last TAB, an empty cell, full-width text.
printf 'a\tb\r\nc\t\td\n' > "$work/rows.txt"
printf '\xe6\x9f\xb1\t105\t\r\n\r\nx\t' > "$work/tail.txt"
cd "$build/bin"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
exec ./fuzz_clipboard_split -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$work"
