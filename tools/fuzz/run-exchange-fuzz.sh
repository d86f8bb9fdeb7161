#!/usr/bin/env bash
# Fuzzes the readers of the structure, fittings and room-area exchange files,
# the staging sheets' cells of their records and the records' moves, under
# AddressSanitizer and UndefinedBehaviorSanitizer (run by hand).
#   tools/fuzz/run-exchange-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# one well-formed file of each kind and fails on any sanitizer report, crash, leak or hang, the input saved.
set -euo pipefail
seconds=${1:-600}
NAME=exchange
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_exchange_files
# First byte: the kind (0 structure, 1 fittings, 2 room areas); the rest the
# file in CP932 ("柱" 92 8C, "本" 96 7B, "洋室" 97 6D 8E BA).
printf '\x00''7,"\x92\x8c","a","105\x81\x7e105\x81\x7e3",12,"\x96\x7b"\r\n0,"b","","",0,""\r\n' > "$work/q2.bin"
printf '\x01''2,5,"a","b","c",780,2000,0,"d"\r\n0,0,"","","",0,0,0,""\r\n' > "$work/q3.bin"
printf '\x02''1,"\x97\x6d\x8e\xba",1,"",12.5,"m"\r\n\r\n' > "$work/q4.bin"
# Figures at the edge of what a cell can show, and timber sizes that overflow.
printf '\x00''7,"a","b","1e30\x81\x7e9\x81\x7e1e5",9e35,""\r\n7,"c","","",1e36,""\r\n' > "$work/q2-big.bin"
asan_fuzz_run fuzz_exchange_files "$seconds" 8192
