#!/usr/bin/env bash
# Fuzzes the help file reader (the container opened, its system record
# walked for the default topic, its files listed and read) under
# AddressSanitizer and UndefinedBehaviorSanitizer (run by hand), the
# reader process (ob_help_reader) built the same way.
#   tools/fuzz/run-help-fuzz.sh [seconds] [help file]    default 600,
#                                                        build/help/moka.chm
# The seeds are the program's own help file as the ordinary build made it
# (`make build`), its first 4 KiB and the damaged files the tests refuse; the
# fuzzing build in build-fuzz builds the reader only, not the program. Fails
# on any sanitizer report, crash, leak or hang, the input saved in
# build-fuzz/fuzz-help-crashes.
set -euo pipefail
seconds=${1:-600}
NAME=help
. "$(dirname "$0")/asan-fuzz.sh"
chm=${2:-$root/build/help/moka.chm}
if [ ! -s "$chm" ]; then
  echo "no help file at $chm: build the program first (make build), or name the file" >&2
  exit 2
fi
asan_fuzz_build fuzz_help_file
cp "$chm" "$work/moka.chm"
head -c 4096 "$chm" > "$work/head.chm"
# The damaged files the tests refuse, as regression cases.
cp "$root"/tests/fixtures/help/*.chm "$work"/
asan_fuzz_run fuzz_help_file "$seconds" "$(($(stat -c %s "$chm") + 4096))"
