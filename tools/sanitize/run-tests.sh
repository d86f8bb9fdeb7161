#!/bin/sh
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of its own and runs every test there. Run by hand:
#   tools/sanitize/run-tests.sh [build-folder] [ctest arguments...]
# A relative folder is taken from the current folder. Besides gcc's own
# undefined-behaviour checks, a float converted to an integer that cannot
# hold it and a float divided by zero end the test as well.
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$src/build-asan}
case $dir in /*) ;; *) dir="$(pwd)/$dir" ;; esac
[ $# -gt 0 ] && shift
checks="address,undefined,float-cast-overflow,float-divide-by-zero"
flags="-fsanitize=$checks -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$checks" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$checks"
# The sanitizer's dlopen interceptor makes itself the caller, so a library
# loaded by name is no longer found through the loading library's own
# run path: the build's tools (which load the report kit's object library)
# and the tests find it here instead.
export LD_LIBRARY_PATH="$dir/bin${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
cmake --build "$dir" -j3
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The one file for every test; the test that unwinds through Qt's event
# delivery on purpose names a second one of its own (lsan-unwound-qt.supp).
export LSAN_OPTIONS=suppressions=$src/tools/sanitize/lsan.supp:print_suppressions=0
exec ctest --test-dir "$dir" -j3 --output-on-failure "$@"
