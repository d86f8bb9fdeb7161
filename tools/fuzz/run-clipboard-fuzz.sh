#!/usr/bin/env bash
# Fuzzes the split of text pasted from the clipboard (rows by line feed,
# cells by TAB) under AddressSanitizer and UndefinedBehaviorSanitizer (run by hand).
#   tools/fuzz/run-clipboard-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# a few small files and fails on any sanitizer report, crash, leak or hang, the input saved.
set -euo pipefail
seconds=${1:-600}
NAME=clipboard
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_clipboard_split
# Rows in CR LF and bare LF, a last TAB, an empty cell, full-width text.
printf 'a\tb\r\nc\t\td\n' > "$work/rows.txt"
printf '\xe6\x9f\xb1\t105\t\r\n\r\nx\t' > "$work/tail.txt"
asan_fuzz_run fuzz_clipboard_split "$seconds" 8192
