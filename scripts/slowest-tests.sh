#!/bin/sh
# Prints the ten slowest tests of the last ctest runs in the given build
# folders (from ctest's own log, Testing/Temporary/LastTest.log), slowest
# first, each with its folder: where a shorter `make test` has to start.
# Usage: slowest-tests.sh BUILD-FOLDER...
set -u
count=${SLOWEST_COUNT:-10}
for folder; do
    log=$folder/Testing/Temporary/LastTest.log
    [ -f "$log" ] || continue
    awk -v folder="$folder" '
        /^[0-9]+\/[0-9]+ Testing: / { name = $3 }
        /^Test time = / && name != "" { printf "%8.2f s  %s  %s\n", $4, folder, name; name = "" }
    ' "$log"
done | sort -rn | head -n "$count" | {
    echo "The $count slowest tests:"
    cat
}
