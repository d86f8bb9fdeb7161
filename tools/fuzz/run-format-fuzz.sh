#!/usr/bin/env bash
# Fuzzes the number format pictures (parser and formatter) under
# AddressSanitizer and UndefinedBehaviorSanitizer. Run by hand:
#   tools/fuzz/run-format-fuzz.sh [seconds, default 600] [build folder, default build-fuzz]
# Any sanitizer report, crash, leak or hang leaves its input in
# <build>/fuzz-objects/format/crashes/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
build=${2:-build-fuzz}

. tools/fuzz/asan-fuzz.sh
asan_fuzz_build fuzz_objects_format

work="$build/fuzz-objects/format"
mkdir -p "$work/corpus" "$work/crashes"
# Seeds: the value 1234.5 (eight bytes, little-endian) and a picture in UTF-16LE.
n=0
while IFS= read -r picture; do
  n=$((n + 1))
  { printf '\x00\x00\x00\x00\x00\x4a\x93\x40'; printf '%s' "$picture" | iconv -f UTF-8 -t UTF-16LE; } \
    > "$work/corpus/seed$n.bin"
done <<'PICTURES'
A#,##0
A#,##0;A(#,##0);'ゼロ'
A0.0#U
A@@@,@@0.00@
ZY#,##0
AY[US$]-[▲]#,##0.00
A#Y[円]-[マイナス]'個'
A(Y#)
K1#Y
K2#
L#,##0T
'なし'
PICTURES

status=0
fuzz_start "$work/crashes" "$work/corpus"
( cd "$work" && nice -n 19 "../../bin/fuzz_objects_format" corpus -max_total_time="$seconds" \
    -artifact_prefix=crashes/ -rss_limit_mb=2048 -timeout=20 -max_len=512 -print_final_stats=1 > fuzz.log 2>&1 ) || status=1
echo "== fuzz_objects_format: $(grep -E '^stat::number_of_executed_units' "$work/fuzz.log" || echo 'no stats')"
fuzz_verdict "$work/fuzz.log" "$work/crashes" || status=1
exit $status
