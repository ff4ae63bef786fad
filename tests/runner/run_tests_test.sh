#!/bin/sh
# The test runner's check (scripts/run-tests.sh): over a build folder whose
# tests leave things behind on purpose, it lists and removes what they left
# in their TMPDIR and those of libfaketime's files that a logged program
# made in its lifetime, and nothing else; it fails the run for them, and
# passes ctest's own failure on. /dev/shm is a folder of the test's own.
# Usage: run_tests_test.sh <repository>
set -u
runner=$(cd "$1" && pwd)/scripts/run-tests.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
pass=0
fail=0
nl='
'

# One case: check NAME STATUS LINES COMMAND runs the runner over a build
# folder with one test, `sh -c COMMAND`, and wants its status and, after the
# ctest run, exactly the LINES it prints (one a line). The test finds the
# fake /dev/shm in $SHM and notes programs in $E2E_PROGRAM_LOG.
check() {
    name=$1 status=$2 lines=$3 command=$4
    build=$work/$name
    mkdir -p "$build" "$work/shm"
    printf 'add_test(leaves "/bin/sh" "-c" "%s")\n' "$command" >"$build/CTestTestfile.cmake"
    (cd "$work" && TEST_TMPDIR=$work RUN_TESTS_SHM=$work/shm SHM=$work/shm "$runner" "$build" -Q) \
        >"$work/$name.out" 2>&1
    got=$?
    problems=""
    [ "$got" -eq "$status" ] || problems="${problems}exit status $got, expected $status$nl"
    have=$(sed "s|$work|@|g; s|posterm-tests\.[^/]*|posterm-tests.RUN|" "$work/$name.out")
    [ "$have" = "$lines" ] || problems="${problems}it printed:$nl$have${nl}expected:$nl$lines$nl"
    runs=$(ls -d "$work"/posterm-tests.* 2>/dev/null)
    [ -z "$runs" ] || problems="${problems}the run's folder is left: $runs$nl"
    if [ -z "$problems" ]; then
        pass=$((pass + 1))
        echo "ok: $name"
    else
        fail=$((fail + 1))
        printf 'FAILED: %s\n%s' "$name" "$problems"
    fi
}

nothing="run-tests: the tests left nothing behind in their TMPDIR or in @/shm"
check nothing_left 0 "$nothing" "true"
check a_failing_test_fails_the_run 8 "$nothing" "false"
check shop_folders_left 1 "run-tests: the tests left these behind (now removed):
  @/posterm-tests.RUN/tmp/pos-e2e-1" \
    "mkdir -p \$TMPDIR/pos-e2e-1/shop/sale"

# Pid 9000001 made its files while it lived; 9000002 is noted as started a
# minute after its files were made (they are another process's of the same
# pid); 9000003 was never reaped, so its span runs to the run's end; 9000004
# is not this run's at all.
note() { echo "echo $1 >>\$E2E_PROGRAM_LOG"; }
now='$(date +%s%N)'
later='$(($(date +%s) + 60))000000000'
files() { echo ": >\$SHM/faketime_shm_$1; : >\$SHM/sem.faketime_sem_$1"; }
check fake_clock_files_of_this_runs_programs 1 "run-tests: the tests left these behind (now removed):
  @/shm/faketime_shm_9000001
  @/shm/faketime_shm_9000003
  @/shm/sem.faketime_sem_9000001
  @/shm/sem.faketime_sem_9000003" \
    "$(files 9000002); $(files 9000004); a=$now; $(files 9000001); b=$now; c=$later; $(files 9000003);
     $(note "9000001 \$a"); $(note "9000001 \$a \$b"); $(note "9000002 \$c"); $(note "9000002 \$c \$c");
     $(note "9000003 \$a")"
left=$(ls "$work/shm" | tr '\n' ' ')
if [ "$left" = "faketime_shm_9000002 faketime_shm_9000004 sem.faketime_sem_9000002 sem.faketime_sem_9000004 " ]; then
    pass=$((pass + 1))
    echo "ok: other files are kept"
else
    fail=$((fail + 1))
    echo "FAILED: other files are kept: $left"
fi

echo "passed $pass, failed $fail"
[ "$fail" -eq 0 ]
