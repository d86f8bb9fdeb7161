#!/usr/bin/env bash
# Fuzzes the opening of a database file from disk and the reading of every
# value of its rows and stored queries (as a value, a Long, a double, a text
# and an amount) under AddressSanitizer and UndefinedBehaviorSanitizer (run
# by hand).
#   tools/fuzz/run-database-fuzz.sh [seconds] [data folder]
#        default 600 and build/data-pristine (the database files the
#        ordinary build wrote; a small file of its own when missing)
# Builds a separate clang build in build-fuzz, runs libFuzzer from those
# files, an estimate database as one looks after use (its five stored
# queries in it, written by ob_used_database) and a small file whose Long
# and Currency fields hold what no Long holds, and fails on any sanitizer
# report, crash, leak or hang, the input saved.
set -euo pipefail
seconds=${1:-600}
NAME=database
. "$(dirname "$0")/asan-fuzz.sh"
data=${2:-$root/build/data-pristine}
asan_fuzz_build fuzz_database_file ob_used_database
if ls "$data"/*.mdb >/dev/null 2>&1; then
  cp -n "$data"/*.mdb "$work"/
fi
# The files of the data folder hold no stored query: the program makes them
# when an estimate is opened.
"$build/bin/ob_used_database" "$work/used.mdb"
# A small file of every column type, rows beyond a Long's range included
# (an SQLite file as another program may write it).
small="$work/values.mdb"
if [ ! -e "$small" ]; then
  sqlite3 "$small" "CREATE TABLE t (ID INTEGER PRIMARY KEY, n INTEGER, c INTEGER, d REAL, s TEXT, m TEXT);
    INSERT INTO t VALUES (1, 9000000000000, 21474836475000, 1e300, 'x', NULL);
    INSERT INTO t VALUES (2, -2147483648, 12345, -0.5, '１２', 'memo');"
fi
largest=$(find "$work" -maxdepth 1 -type f -printf '%s\n' | sort -n | tail -n 1)
asan_fuzz_run fuzz_database_file "$seconds" "$(( ${largest:-65536} > 65536 ? largest + 4096 : 65536 ))"
