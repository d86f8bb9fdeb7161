#!/usr/bin/env bash
# Fuzzes the help file reader (the container opened, its system record
# walked for the default topic, its files listed and read) under
# AddressSanitizer and UndefinedBehaviorSanitizer (run by hand).
#   tools/fuzz/run-help-fuzz.sh [seconds] [help file]    default 600,
#                                                        build/help/moka.chm
# The seed is the program's own help file as the ordinary build made it
# (`make build`), and its first 4 KiB; the fuzzing build in build-fuzz builds
# the reader only. Fails on any sanitizer report, crash, leak or hang, the
# input saved in build-fuzz/fuzz-help-crashes.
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
asan_fuzz_run fuzz_help_file "$seconds" "$(($(stat -c %s "$chm") + 4096))"
