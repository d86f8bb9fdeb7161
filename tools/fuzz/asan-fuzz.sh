# Sourced by the fuzz scripts. Every target is built with AddressSanitizer
# and UndefinedBehaviorSanitizer, undefined behaviour ending the run like a
# crash, in one separate clang build (build-fuzz, or $build when the caller
# set it):
#   asan_fuzz_build TARGET...   configures and builds it; sets $build and, for
#                               the corpus, $work="$build/fuzz-NAME-corpus"
#   asan_fuzz_run TARGET SECONDS MAX_LEN
#                               runs libFuzzer on $work and fails on any
#                               sanitizer report, crash, leak or hang
#   fuzz_start CRASHES CORPUS   before a run: the inputs that earlier runs
#                               left in CRASHES join CORPUS, so that the run
#                               tries them again first, and only what this
#                               run saves counts
#   fuzz_verdict LOG CRASHES    fails, naming the saved inputs, when the run
#                               logged in LOG reported anything or left an
#                               input in the folder CRASHES (since fuzz_start)
# The caller sets NAME before asan_fuzz_build (the corpus folder's name).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${build:-$root/build-fuzz}
case $build in /*) ;; *) build="$root/$build" ;; esac
fuzz_flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The font system's own caches outlive every input (targets that lay out text).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/sanitize/lsan.supp:print_suppressions=0}

asan_fuzz_build() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DOB_FUZZ=ON \
    -DCMAKE_C_FLAGS="$fuzz_flags" -DCMAKE_CXX_FLAGS="$fuzz_flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$build" -j3 "${targets[@]}"
  work="$build/fuzz-${NAME:-objects}-corpus"
  mkdir -p "$work"
}

# The inputs a run can leave behind.
fuzz_saved_inputs() {
  find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' \
       -o -name 'timeout-*' \) "${@:2}" 2>/dev/null | sort | tr '\n' ' '
}

# An input an earlier run saved is tried again as a seed: if it still fails,
# this run saves it anew (libFuzzer names it by its content) and fails; if it
# no longer does, the fault is mended and the old file no longer fails runs.
fuzz_start() {
  local crashes=$1 corpus=$2 f
  mkdir -p "$crashes" "$corpus"
  for f in $(fuzz_saved_inputs "$crashes"); do cp -n "$f" "$corpus/"; done
  touch "$crashes/.run-start"
}

# A report of any sanitizer, or of libFuzzer itself, in the log.
fuzz_verdict() {
  local log=$1 crashes=$2 status=0
  if grep -qE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|SUMMARY: ' "$log"; then
    echo "   sanitizer report in $log:"
    grep -m 5 -E 'runtime error:|ERROR: |SUMMARY: ' "$log" | sed 's/^/     /'
    status=1
  fi
  # slow-unit files only say that an input took long on a busy machine
  local saved earlier=
  if [ -e "$crashes/.run-start" ]; then
    saved=$(fuzz_saved_inputs "$crashes" -newer "$crashes/.run-start")
    earlier=$(fuzz_saved_inputs "$crashes" ! -newer "$crashes/.run-start")
  else
    saved=$(fuzz_saved_inputs "$crashes")
  fi
  if [ -n "$saved" ]; then
    echo "   inputs saved: $saved"
    status=1
  elif [ $status -ne 0 ]; then
    echo "   (no input was saved)"
  elif [ -n "$earlier" ]; then
    echo "   inputs of earlier runs, tried again and passed: $earlier"
  fi
  return $status
}

asan_fuzz_run() {
  local crashes="$build/fuzz-${NAME}-crashes" log="$build/fuzz-${NAME}.log" status=0
  fuzz_start "$crashes" "$work"
  ( cd "$build/bin" && "./$1" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$3" -print_final_stats=1 -artifact_prefix="$crashes/" "$work" ) 2>&1 | tee "$log" || status=1
  echo "== $1: $(grep -E '^stat::number_of_executed_units' "$log" || echo 'no stats')"
  fuzz_verdict "$log" "$crashes" || status=1
  return $status
}
