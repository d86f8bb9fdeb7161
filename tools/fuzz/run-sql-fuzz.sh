#!/usr/bin/env bash
# Fuzzes the readers of the SQL texts a database file holds (stored queries
# that read one another, sort orders, statements, declared column types)
# under AddressSanitizer and UndefinedBehaviorSanitizer (run by hand).
#   tools/fuzz/run-sql-fuzz.sh [seconds]    default 600
# Builds a separate clang build in build-fuzz, runs libFuzzer from a seed of
# a few small inputs and fails on any sanitizer report, crash, leak or hang, the input saved.
set -euo pipefail
seconds=${1:-600}
NAME=sql
. "$(dirname "$0")/asan-fuzz.sh"
asan_fuzz_build fuzz_stored_sql
# Pieces split at NUL: the query, then the stored queries Q1, Q2, ...
printf 'PARAMETERS [No] Long; SELECT * FROM Q1 WHERE [見積NO] = [No];\0SELECT * FROM [積算2] WHERE 子 <> 0' > "$work/simple.sql"
printf 'SELECT a.x, Count(*) FROM Q1 AS a INNER JOIN Q2 ON a.x = Q2.y GROUP BY a.x ORDER BY 1 DESC\0SELECT * FROM t\0SELECT y FROM Q1' > "$work/join.sql"
printf 'CREATE TABLE [顧客] ([顧客NO] COUNTER CONSTRAINT pk PRIMARY KEY, [名] TEXT(50))\0TEXT(20)\0"x"' > "$work/ddl.sql"
printf '階層,ソートNO DESC' > "$work/sort.sql"
asan_fuzz_run fuzz_stored_sql "$seconds" 8192
