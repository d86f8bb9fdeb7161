#!/usr/bin/env bash
# Runs every benchmark built under <build>/bench and prints the figures as
# they come; at the end a summary of the run: every ratio of a benchmark to
# its anchor (each counter named ratio_to_<anchor>), one line per figure.
# Extra arguments go to every benchmark (--benchmark_filter=..., say).
# The build folder may be one the run may not write: XDG_RUNTIME_DIR names
# the runtime folder (default <build>/xdg-runtime) and OB_BENCH_DATA_DIR the
# folder of the large data files (default <build>/bench-data).
set -u
build=$(cd "${1:-build}" && pwd) || exit 1
shift $(($# > 0 ? 1 : 0))
results=$(mktemp -d) || exit 1
trap 'rm -rf "$results"' EXIT
runtime=${XDG_RUNTIME_DIR:-$build/xdg-runtime}
if [ ! -d "$runtime" ]; then
  mkdir -p "$runtime" && chmod 700 "$runtime" || exit 1
fi
export OB_BENCH_DATA_DIR=${OB_BENCH_DATA_DIR:-$build/bench-data}
status=0
names=()
for b in "$build"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  name=$(basename "$b")
  names+=("$name")
  echo "== $name"
  ( cd "$build" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" \
      "$b" --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" ) || status=1
done

# Google Benchmark's JSON puts one field on a line: the run's "name", then its
# counters, or the message of a run that stopped on an error.
summary() {
  awk -v program="$1" '
    /"name":/ { split($0, q, "\""); run = q[4]; next }
    /"error_message":/ {
      msg = $0; sub(/^[^:]*: *"/, "", msg); sub(/",?$/, "", msg)
      printf "  %-26s %-66s stopped: %s\n", program, run, msg
      found = 1
      next
    }
    /"ratio_to_[^"]*":/ {
      split($0, q, "\""); value = $NF; sub(/,$/, "", value)
      printf "  %-26s %-66s %-28s %8.3f\n", program, run, q[2], value
      found = 1
    }
    END { if (!found) printf "  %-26s (no ratio printed)\n", program }
  ' "$2"
}
echo
echo "== summary: program / anchor (time, or resident memory for bench_level_memory), measured in the same run"
for name in "${names[@]}"; do
  if [ -s "$results/$name.json" ]; then
    summary "$name" "$results/$name.json"
  else
    printf "  %-26s (no results: the run failed or ran no benchmark)\n" "$name"
  fi
done
exit $status
