#!/bin/sh
# Builds the whole tree (program, tools, tests and benchmarks) with clang in a
# folder of its own, looks through its start-up code for objects that take
# their value from another unit's (start-up-scan.sh) and runs the whole test
# suite there, as a check that the sources compile, link and pass with both
# compilers: unoptimised and without debug information, so that it is quick
# and small. Run by hand before each stop; not part of `make test`.
#   tools/clang/build.sh [build-folder] [jobs] [ctest arguments...]
#        default build-clang (a relative folder is taken from the current
#        folder), 8 jobs and the ctest arguments -j 4; ctest arguments
#        after the two take the place of -j 4, e.g. to run part of the
#        suite:  tools/clang/build.sh build-clang 8 -j 8 -R main003
# Fails when the build, the scan or any test fails.
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$src/build-clang}
case $dir in /*) ;; *) dir="$(pwd)/$dir" ;; esac
jobs=${2:-8}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_FLAGS=-O0 -DCMAKE_CXX_FLAGS=-O0 \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$dir" -j "$jobs"
echo "clang build in $dir: done ($(clang++ --version | head -n 1))"
"$src/tools/clang/start-up-scan.sh" "$dir" "$jobs"
[ $# -gt 0 ] || set -- -j 4
exec ctest --test-dir "$dir" --output-on-failure "$@"
