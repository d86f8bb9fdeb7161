#!/usr/bin/env bash
# Runs every benchmark built under <build>/bench and prints the figures.
set -u
build=${1:-build}
status=0
for b in "$build"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  ( cd "$build" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$PWD/xdg-runtime" "../$b" ) || status=1
done
exit $status
