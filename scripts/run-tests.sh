#!/bin/sh
# Runs ctest in a build folder, in a temporary folder of this run's own, and
# then checks that the run left nothing behind:
# - nothing in that folder, which the tests get as TMPDIR: their shop
#   folders, those of killed or failed tests included;
# - none of libfaketime's files in /dev/shm (faketime_shm_<pid>,
#   sem.faketime_sem_<pid>) of a program the tests started. The end-to-end
#   harness notes each one in E2E_PROGRAM_LOG, with when it started and was
#   reaped, so a file counts as this run's only when its pid is one of them
#   and it was made in that program's lifetime: the files of other runs on
#   the same machine are not looked at.
# What it finds is listed and removed, and the run fails. Its status is
# ctest's when that failed, else 1 when something was left, else 0.
#
# With E2E_KEEP set (the harness keeps the shop folders, harness.h), the
# temporary folder is kept and its path printed.
#
# Usage: run-tests.sh BUILD-FOLDER [CTEST-ARGUMENT...]
# The run's folder is made in TEST_TMPDIR, else in TMPDIR, else in /tmp.
set -u
build=$1
shift
base=${TEST_TMPDIR:-${TMPDIR:-/tmp}}
shm=${RUN_TESTS_SHM:-/dev/shm}
run=$(mktemp -d "$base/posterm-tests.XXXXXX") || exit 1
# Open to every user, as a TMPDIR is: some tests run the programs as another.
chmod 755 "$run"
mkdir -m 1777 "$run/tmp"
log=$run/programs
: >"$log"

# Stopped (^C), the check still runs: the tests it stopped may have left the most.
interrupted=no
trap 'interrupted=yes' INT TERM
(cd "$build" && TMPDIR=$run/tmp E2E_PROGRAM_LOG=$log ctest "$@")
tested=$?
ended=$(date +%s%N)

keep=${E2E_KEEP:-}
[ "$keep" = 0 ] && keep=""
left=$run/left
: >"$left"
if [ -z "$keep" ]; then
    find "$run/tmp" -mindepth 1 -maxdepth 1 >"$left"
fi

# The fake clock's files whose pid the log names are this run's when they
# were made while the program of that pid lived: between a start and its
# reaping (the run's end when it was never reaped). A file's time is the
# kernel's coarse clock, up to a tick behind the one the harness reads, so
# a span begins 50 ms before its start: far too soon for another process to
# have had the pid. Times are nanoseconds of 19 digits, compared as texts:
# awk's numbers would round them (by far less than that margin).
find "$shm" -maxdepth 1 \( -name 'faketime_shm_*' -o -name 'sem.faketime_sem_*' \) -printf '%C@ %p\n' \
    2>/dev/null >"$run/files"
awk -v ended="$ended" '
    FILENAME == ARGV[1] {
        key = $1 " " $2
        if (!(key in at)) {
            at[key] = ++n[$1]
            from[$1, n[$1]] = sprintf("%.0f", $2 - 50000000)
            to[$1, n[$1]] = ended ""
        }
        if (NF == 3) to[$1, at[key]] = $3 ""
        next
    }
    {
        split($1, t, ".")
        changed = t[1] substr(t[2] "000000000", 1, 9)
        pid = $2
        sub(/.*_/, "", pid)
        for (k = 1; k <= n[pid]; k++) {
            if (length(changed) == length(from[pid, k]) && changed >= from[pid, k] && changed <= to[pid, k]) {
                print $2
                break
            }
        }
    }' "$log" "$run/files" >"$run/left-shm"

status=$tested
cat "$run/left-shm" >>"$left"
if [ -s "$left" ]; then
    echo "run-tests: the tests left these behind (now removed):"
    sort "$left" | head -n 20 | sed 's/^/  /'
    count=$(wc -l <"$left")
    [ "$count" -gt 20 ] && echo "  and $((count - 20)) more"
    while read -r file; do rm -f "$file"; done <"$run/left-shm"
    [ "$status" -eq 0 ] && status=1
else
    echo "run-tests: the tests left nothing behind in their TMPDIR or in $shm"
fi
if [ -n "$keep" ]; then
    echo "run-tests: kept the tests' temporary folder $run/tmp"
else
    rm -rf "$run"
fi
[ "$interrupted" = yes ] && status=130
exit "$status"
