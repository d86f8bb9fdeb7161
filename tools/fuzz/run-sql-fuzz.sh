#!/usr/bin/env bash
# Fuzzes the readers of the SQL texts a database file holds (stored queries
# that read one another, sort orders, statements, declared column types)
# under AddressSanitizer (run by hand).
#   tools/fuzz/run-sql-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# a few small inputs and fails on any crash, leak or hang.
set -euo pipefail
seconds=${1:-600}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DOB_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" >/dev/null
cmake --build "$build" -j3 --target fuzz_stored_sql
work="$build/fuzz-sql-corpus"
mkdir -p "$work"
# Pieces split at NUL: the query, then the stored queries Q1, Q2, ...
printf 'PARAMETERS [No] Long; SELECT * FROM Q1 WHERE [見積NO] = [No];\0SELECT * FROM [積算2] WHERE 子 <> 0' > "$work/simple.sql"
printf 'SELECT a.x, Count(*) FROM Q1 AS a INNER JOIN Q2 ON a.x = Q2.y GROUP BY a.x ORDER BY 1 DESC\0SELECT * FROM t\0SELECT y FROM Q1' > "$work/join.sql"
printf 'CREATE TABLE [顧客] ([顧客NO] COUNTER CONSTRAINT pk PRIMARY KEY, [名] TEXT(50))\0TEXT(20)\0"x"' > "$work/ddl.sql"
printf '階層,ソートNO DESC' > "$work/sort.sql"
cd "$build/bin"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
exec ./fuzz_stored_sql -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$work"
