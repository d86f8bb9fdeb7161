#!/usr/bin/env bash
# Fuzzes the help file reader (the container opened, its system record
# walked for the default topic, its files listed and read) under
# AddressSanitizer and UndefinedBehaviorSanitizer (run by hand), the
# reader process (ob_help_reader) built the same way.
#   tools/fuzz/run-help-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from the
# program's own help file and its first 4 KiB, and fails
# on any sanitizer report, crash, leak or hang, the input saved.
set -euo pipefail
seconds=${1:-600}
NAME=help
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_help_file moka_chm
chm="$build/help/moka.chm"
cp "$chm" "$work/moka.chm"
head -c 4096 "$chm" > "$work/head.chm"
# The damaged files the tests refuse, as regression cases.
cp "$root"/tests/fixtures/help/*.chm "$work"/
asan_fuzz_run fuzz_help_file "$seconds" "$(($(stat -c %s "$chm") + 4096))"
