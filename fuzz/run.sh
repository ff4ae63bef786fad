#!/bin/bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each on a copy
# of its seed corpus for a bounded number of executions, reporting each
# target's count. Exits non-zero when any target finds a crash, a sanitizer
# report, a leak or a hang; the failing inputs are kept in build-fuzz/findings.
#
#   FUZZ_RUNS      executions per target (1000000)
#   FUZZ_MAX_TIME  cap in seconds per target (3600)
#   FUZZ_MAX_LEN   largest input in bytes (4096)
#   FUZZ_TIMEOUT   seconds one input may take before it counts as a hang (10)
#   FUZZ_TARGETS   targets to run (all of fuzz/targets.cmake)
#   FUZZ_JOBS      targets run at once (the number of cores)
#   CXX            the clang++ to build with (clang++)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

runs=${FUZZ_RUNS:-1000000}
max_time=${FUZZ_MAX_TIME:-3600}
max_len=${FUZZ_MAX_LEN:-4096}
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
all_targets=$(sed -n 's/^set(POS_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/targets.cmake)
targets=${FUZZ_TARGETS:-$all_targets}
cxx=${CXX:-clang++}
case $cxx in *clang++*) ;; *) cxx=clang++ ;; esac

# clang and its sanitizer runtime are needed for fuzzing only; install them
# here (Debian's packages) rather than for every test run.
if ! command -v "$cxx" >/dev/null 2>&1 || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends clang libclang-rt-dev || true
fi
if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "fuzz: $cxx not found; install Debian's clang and libclang-rt-dev (apt-get install clang libclang-rt-dev)" >&2
    exit 2
fi

build=$root/build-fuzz
CXX=$cxx cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_FUZZ=ON -DPOS_TESTS=OFF -DPOS_WERROR=ON >/dev/null
build_targets=()
for t in $targets; do build_targets+=("${t}_fuzz"); done
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"

# The shops live on tmpfs when there is one: every record write is fsync'd.
scratch=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
work=$(mktemp -d "$scratch/posfuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
logs=$build/fuzz-logs
findings=$build/findings
mkdir -p "$logs" "$findings"

# Runs one target and records the fuzzer's status.
fuzz_one() {
    local t=$1 status=0
    cp -r "$root/fuzz/corpus/$t" "$work/corpus-$t"
    mkdir -p "$work/tmp-$t"
    TMPDIR=$work/tmp-$t "$build/bin/${t}_fuzz" \
        -runs="$runs" -max_total_time="$max_time" -max_len="$max_len" -timeout="$timeout" \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$t-" \
        "$work/corpus-$t" >"$logs/$t.log" 2>&1 || status=$?
    echo "$status" >"$work/status-$t"
}

for t in $targets; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    echo "fuzz: $t: running (log: build-fuzz/fuzz-logs/$t.log)"
    fuzz_one "$t" &
done
wait

failed=0
printf '%-12s %12s %8s  %s\n' target executions seconds result
for t in $targets; do
    status=$(cat "$work/status-$t" 2>/dev/null || echo missing)
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log" | tail -1)
    secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$logs/$t.log" | tail -1)
    result=clean
    if [ "$status" != 0 ]; then
        result="FINDING (status $status; see build-fuzz/fuzz-logs/$t.log and build-fuzz/findings/$t-*)"
        failed=1
    elif [ "${execs:-0}" -lt "$runs" ]; then
        result="clean, but below $runs executions (time cap $max_time s)"
    fi
    printf '%-12s %12s %8s  %s\n' "$t" "${execs:-?}" "${secs:--}" "$result"
done
exit $failed
