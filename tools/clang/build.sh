#!/bin/sh
# Builds the whole tree (program, tools, tests and benchmarks) with clang in a
# folder of its own, as a check that the sources compile and link with both
# compilers: unoptimised and without debug information, so that it is quick
# and small. Run by hand before each stop; not part of `make test`.
#   tools/clang/build.sh [build-folder] [jobs] [ctest arguments...]
#        default build-clang (a relative folder is taken from the current
#        folder) and 8 jobs; ctest arguments after the two run the suite
#        there as well, e.g.  tools/clang/build.sh build-clang 8 -j 8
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
if [ $# -gt 0 ]; then
  exec ctest --test-dir "$dir" --output-on-failure "$@"
fi
