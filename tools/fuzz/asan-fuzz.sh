# Sourced by the fuzz scripts that run one target under AddressSanitizer:
#   asan_fuzz_build TARGET...   configures and builds the separate clang
#                               build in build-fuzz; sets $build and, for the
#                               corpus, $work="$build/fuzz-NAME-corpus"
#   asan_fuzz_run TARGET SECONDS MAX_LEN
#                               runs libFuzzer from $work and fails on any
#                               crash, leak or hang
# The caller sets NAME before asan_fuzz_build (the corpus folder's name).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build-fuzz"

asan_fuzz_build() {
  local flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g -O1"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DOB_FUZZ=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" >/dev/null
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$build" -j3 "${targets[@]}"
  work="$build/fuzz-${NAME}-corpus"
  mkdir -p "$work"
}

asan_fuzz_run() {
  cd "$build/bin"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  exec "./$1" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$3" -print_final_stats=1 "$work"
}
