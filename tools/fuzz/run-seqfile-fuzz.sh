#!/usr/bin/env bash
# Fuzzes the reader of the program's settings files (CP932 decoding, the
# "Input #" and "Line Input #" readings, numbers read from the values, the
# quoted write form read back) under AddressSanitizer and UndefinedBehaviorSanitizer (run by hand).
#   tools/fuzz/run-seqfile-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# a few small files and fails on any sanitizer report, crash, leak or hang, the input saved.
set -euo pipefail
seconds=${1:-600}
NAME=seqfile
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_settings_files
# Quoted values with commas, a value with trailing blanks and tabs, numbers,
# CP932 text ("見本" 8C A9 96 7B), a lone CR, an unclosed quote.
printf '"1","0","a,b"\r\n 12 , 3.5\t,\r\n' > "$work/options.dat"
printf '"\x8c\xa9\x96\x7b","100-0001",""\r\n' > "$work/user.dat"
printf ' 10  1 \r\nline two\rthird\n"open\r\n' > "$work/zeiritu.isu"
asan_fuzz_run fuzz_settings_files "$seconds" 8192
