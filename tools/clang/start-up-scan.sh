#!/usr/bin/env bash
# Lists the start-up code of a built tree that reads an object of another
# unit: in each object file, the code that initialises its namespace-scope
# objects at start-up, and every function of the same file it calls, is
# searched for data it takes from outside the file. C++ fixes no order
# between units, so such an object can take the other's value before that
# unit has set it. The libraries' own data (the standard library's, Qt's,
# the test and benchmark libraries', the sanitizers') does not count. Fails,
# naming each object file and what it reads, when there is any; the clang
# build runs it (tools/clang/build.sh).
#   tools/clang/start-up-scan.sh [build-folder] [jobs]   default build-clang, 8
set -euo pipefail

# What the start-up code of one object file reads from other units.
scan_object() {
  awk '
    FNR == NR { defined[$NF] = 1; next }
    /^[0-9a-f]+ <.*>:$/ { fn = $2; sub(/^</, "", fn); sub(/>:$/, "", fn); next }
    / R_X86_64_/ {
      kind = $2; sym = $3; sub(/[-+]0x[0-9a-f]+$/, "", sym)
      if (sym ~ /^\./) next
      if (sym in defined) calls[fn] = calls[fn] " " sym
      else if (kind != "R_X86_64_PLT32") reads[fn] = reads[fn] " " sym
    }
    END {
      n = 0
      for (k in defined)
        if (k ~ /^(__cxx_global_var_init|_GLOBAL__sub_I_)/) { todo[++n] = k; seen[k] = 1 }
      for (i = 1; i <= n; i++) {
        m = split(calls[todo[i]], next_fns, " ")
        for (j = 1; j <= m; j++) if (!(next_fns[j] in seen)) { seen[next_fns[j]] = 1; todo[++n] = next_fns[j] }
      }
      for (i = 1; i <= n; i++) if (todo[i] in reads) print reads[todo[i]]
    }' <(nm --defined-only "$1") <(objdump -dr --no-show-raw-insn "$1") |
    tr ' ' '\n' | sed '/^$/d' | sort -u | c++filt |
    grep -Ev '^(std::|__gnu_cxx::|__cxxabiv1::|typeinfo |vtable |VTT |guard variable |__dso_handle|__cxa_|__asan|__ubsan|__sancov|__stack_chk|_GLOBAL_OFFSET_TABLE_|q[A-Z_]|qt_|Q[A-Z][A-Za-z]*(::|<)|QtPrivate::|testing::|benchmark::|(stdout|stderr|stdin|environ|errno|__libc_single_threaded)$)' |
    sed "s|^|$1: |" || true
}

if [ "${1:-}" = --object ]; then
  scan_object "$2"
  exit 0
fi
src=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$src/build-clang}
jobs=${2:-8}
found=$(find "$dir" -name '*.o' -path '*CMakeFiles*' -print0 | sort -z |
        xargs -0 -P "$jobs" -n 1 "$0" --object)
objects=$(find "$dir" -name '*.o' -path '*CMakeFiles*' | wc -l)
if [ -n "$found" ]; then
  echo "start-up code that reads an object of another unit:" >&2
  echo "$found" | sed "s|^$dir/||" >&2
  exit 1
fi
echo "start-up code of $objects object files in $dir: none reads an object of another unit"
