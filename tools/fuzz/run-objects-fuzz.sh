#!/usr/bin/env bash
# Fuzzes the object library's record loaders (box, frame, circle, line,
# image, text, number, font block), the picture readers and a logo file (any
# format, a PNG too, as the program sizes and shows it and an image object
# draws it) under
# AddressSanitizer and UndefinedBehaviorSanitizer; every loaded record is
# drawn too (shapes and images at 600 and 30 dpi). Run by hand:
#   tools/fuzz/run-objects-fuzz.sh [seconds per target, default 600] [build folder, default build-fuzz] [targets...]
# The targets run side by side at low priority; any sanitizer report, crash,
# leak or hang leaves its input in <build>/fuzz-objects/<target>/crashes/ and
# makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
build=${2:-build-fuzz}
targets="${*:3}"
targets=${targets:-box frame circle line font text number image picture logo}
. tools/fuzz/asan-fuzz.sh
asan_fuzz_build $(for t in $targets; do echo fuzz_objects_$t; done)

work="$build/fuzz-objects"
seeds() {  # the hand-written fixtures as binary seeds
  case $1 in
    box|frame) echo box_set.hex box_round_min.hex ;;
    circle) echo circle_set.hex ;;
    line) echo line_set.hex line_legacy.hex ;;
    font) echo font_default.hex ;;
    text) echo text_label.hex ;;
    number) echo number_amount.hex ;;
    image) echo image_set.hex ;;
    picture) echo picture_bmp.hex ;;
  esac
}
pids=()
for t in $targets; do
  mkdir -p "$work/$t/corpus" "$work/$t/crashes"
  for s in $(seeds "$t"); do
    sed 's/#.*//' "tests/fixtures/objects/$s" | xxd -r -p > "$work/$t/corpus/${s%.hex}.bin"
  done
  # The picture readers also start from small JPEG and TIFF files, the logo
  # from those and a small PNG.
  case $t in picture|logo) cp tests/fuzz/objects/picture/* "$work/$t/corpus/" ;; esac
  fuzz_start "$work/$t/crashes" "$work/$t/corpus"
  ( cd "$work/$t" && nice -n 19 "../../bin/fuzz_objects_$t" corpus -max_total_time="$seconds" \
      -artifact_prefix=crashes/ -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 > fuzz.log 2>&1 ) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; fi
done
for t in $targets; do
  echo "== fuzz_objects_$t: $(grep -E '^stat::number_of_executed_units' "$work/$t/fuzz.log" || echo 'no stats')"
  fuzz_verdict "$work/$t/fuzz.log" "$work/$t/crashes" || status=1
done
exit $status
