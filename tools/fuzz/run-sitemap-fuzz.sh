#!/usr/bin/env bash
# Fuzzes the reader of a help file's contents (.hhc) and index (.hhk) under
# AddressSanitizer (run by hand).
#   tools/fuzz/run-sitemap-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# a few small files and fails on any crash, leak or hang.
set -euo pipefail
seconds=${1:-600}
NAME=sitemap
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_sitemap
# Nested lists, an entry without a name, quotes of both kinds and bare
# values, lists closed too often and never closed, entities.
printf '<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="a"><param name="Local" value="a.html"></OBJECT><UL><LI><OBJECT type="text/sitemap"><param name="Local" value="b.html#x"></OBJECT></UL></UL>' > "$work/nested.hhc"
printf "<ul></ul></ul><li><object type='text/sitemap'><param name=name value=&amp;&lt;x></object><ul><ul><ul>" > "$work/broken.hhc"
printf '<meta charset="utf-8"><UL><LI><OBJECT type="text/sitemap"><param name="Name" value="\xe7\x9b\xae\xe6\xac\xa1"></OBJECT>' > "$work/utf8.hhk"
asan_fuzz_run fuzz_sitemap "$seconds" 8192
