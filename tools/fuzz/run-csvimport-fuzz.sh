#!/usr/bin/env bash
# Fuzzes the CSV import's field conversions (the fields a line gives its
# targets, the timber rule over 厚, 幅 and 長, the staged figures, every move
# of the staged rows into detail lines and masters, the file saved on
# closing) under AddressSanitizer and UndefinedBehaviorSanitizer (run by hand).
#   tools/fuzz/run-csvimport-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# a few small files (the first byte: the options) and fails on any sanitizer
# report, crash, leak or hang, the input saved.
set -euo pipefail
seconds=${1:-600}
NAME=csvimport
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_csv_import
# Standard lines with figures that read, that do not ("1e400", "１２", "abc")
# and that overflow a line's amount; timber lines in cm and mm, a log (no
# width), a CP932 grade ("特一" 93 C1 88 EA).
printf '\x00名称,規格,単位,数量,原価,単価,仕入,備考\r\n釘,50mm,本,10,12,15,11,x\r\n板,,枚,1e400,１２,abc,-5,\r\n柱,,本,99999999999,999999999999,1,1,\r\n' > "$work/standard.csv"
printf '\x0f\x93\xc1\x88\xea,\x93\xc1\x88\xea,,12,0,4000,3\r\n\x93\xc1\x88\xea,,,10.5,21,3650,2.5\r\n,,,3,,,\r\n' > "$work/timber.csv"
printf '\x38"a\r\nb",c,"1,000",4\n"x""y",,"",\r\n' > "$work/quoted.csv"
asan_fuzz_run fuzz_csv_import "$seconds" 8192
