#!/usr/bin/env bash
# Fuzzes the CSV reader of the CSV import (code pages, lines with quoted
# line breaks, the field split and the saved line form) under
# AddressSanitizer and UndefinedBehaviorSanitizer (run by hand).
#   tools/fuzz/run-csv-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# a few small files and fails on any sanitizer report, crash, leak or hang, the input saved.
set -euo pipefail
seconds=${1:-600}
NAME=csv
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_csv_reader
# CP932 ("釘" 93 42, "本" 96 7B), lone CR and bare LF line ends, a UTF-8
# file with its byte-order mark, quotes doubled and left open.
printf 'a,,"b,c", d \r\n\x93\x42,3,1500\r\n' > "$work/cp932.csv"
printf '"12""x",y,\rz\n"open,\r\n' > "$work/ends.csv"
printf '\xef\xbb\xbf\xe9\x87\x98,"\xe6\x9c\xac"\r\n' > "$work/utf8.csv"
# Line breaks inside quoted cells; UTF-8 without the mark.
printf '"a\r\nb",c\n"x""\ny",z\r\n' > "$work/multiline.csv"
printf '\xe9\x87\x98,"\xe6\x9c\xac\n\xe6\x9c\xac"\r\n' > "$work/utf8-nomark.csv"
asan_fuzz_run fuzz_csv_reader "$seconds" 8192
