#!/bin/sh
# The terminal's benchmarks. Prints figures side by side, as ratios where a
# growth matters; it asserts nothing, so a slow machine gives slow figures,
# not a failure. Generated data lives in a temporary folder that is removed
# at the end.
#
#   POSTERM   the program to measure (default: build/bin/posterm)
#   POSREPORT the sales report (default: posreport beside POSTERM)
#   POSSTOCK  the items program (default: posstock beside POSTERM)
#   SCANS     scans of the smaller scripted day (default 10000; checkouts are
#             a tenth of it, the larger day is twice the size)
#   ENTRIES   sale-log entries of the settlement (default 430000: a 55 MB
#             log; it is compared with twice that)
#   BEFORE    the commit whose settlement is shown beside today's (default:
#             the one before it read its logs in blocks; "" for none), built
#             once into build/bench-before/
#   DURABLE   the commit before a new log's name was synced and the
#             settlement made all or nothing (default 3b6f6bd; "" for none),
#             shown beside today's checkout and settlement, built the same way
#   ITEMS_BEFORE the commit whose posstock import is shown beside today's
#             (default: the one before the import was made faster; "" for
#             none), built the same way
#   ITEMS_ROUNDS rounds of the posstock figures (default 15)
#   BENCH     the sections to run, as the arguments do (default: all)
#   CHECKOUTS checkouts timed in the core before and after (default 2000)
#   RECEIPTS  sale entries of the report's memory figure, each with its own
#             receipt number (default 100000; compared with twice that)
#
# Sections: idle, clock, stock, day, settlement, checkout, report, receipts, items, for instance
#   ./bench/run.sh settlement        make bench BENCH=settlement
set -u

bench=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$bench")
POSTERM=${POSTERM:-$root/build/bin/posterm}
SCANS=${SCANS:-10000}
ENTRIES=${ENTRIES:-430000}
BEFORE=${BEFORE-30b1927025aa526685ef129c760f72fef0ffd5be}
DURABLE=${DURABLE-3b6f6bd4a0525775a2a8f5b4d6f2cd65e9c8b921}
CHECKOUTS=${CHECKOUTS:-2000}
RECEIPTS=${RECEIPTS:-100000}
ITEMS_BEFORE=${ITEMS_BEFORE-cb268ac1f75fd4eb18f470b46fe840659988bec1}
ITEMS_ROUNDS=${ITEMS_ROUNDS:-15}
CXX=${CXX:-c++}
CMAKE=${CMAKE:-cmake}

sections=${*:-${BENCH:-all}}
for s in $sections; do
    case $s in
        all | idle | clock | stock | day | settlement | checkout | report | receipts | items) ;;
        *) echo "bench: no section $s (idle, clock, stock, day, settlement, checkout, report, receipts, items)" >&2; exit 2 ;;
    esac
done
want() { case " $sections " in *" all "* | *" $1 "*) return 0 ;; esac; return 1; }

case $POSTERM in /*) ;; *) POSTERM=$(pwd)/$POSTERM ;; esac
POSREPORT=${POSREPORT:-$(dirname "$POSTERM")/posreport}
case $POSREPORT in /*) ;; *) POSREPORT=$(pwd)/$POSREPORT ;; esac
POSSTOCK=${POSSTOCK:-$(dirname "$POSTERM")/posstock}
case $POSSTOCK in /*) ;; *) POSSTOCK=$(pwd)/$POSSTOCK ;; esac
if [ ! -x "$POSTERM" ]; then
    echo "bench: $POSTERM is not built (run make build)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/posbench.XXXXXX")
load_pids=
cleanup() {
    for p in $load_pids; do kill "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

have() { command -v "$1" >/dev/null 2>&1; }
have_time=no; [ -x /usr/bin/time ] && have_time=yes
have_hyperfine=no; have hyperfine && have_hyperfine=yes
# libfaketime is preloaded directly, not through the `faketime` wrapper,
# whose per-process semaphores can outlive a run and fail a later one
# ("sem_open: File exists").
libfaketime=
for d in /usr/lib/x86_64-linux-gnu /usr/lib/aarch64-linux-gnu /usr/lib64 /usr/lib /usr/local/lib; do
    [ -r "$d/faketime/libfaketime.so.1" ] && { libfaketime=$d/faketime/libfaketime.so.1; break; }
done
have_faketime=no; [ -n "$libfaketime" ] && have_faketime=yes
AWK=awk; have mawk && AWK=mawk

# A "clear" that does nothing, early on PATH: what a turn costs without the
# clearing itself, but still with the shell command that runs it.
mkdir "$work/stub"
printf '#!/bin/sh\nexit 0\n' >"$work/stub/clear"
chmod +x "$work/stub/clear"
STUBPATH=$work/stub:$PATH

# The shop's folders and record paths as the terminal measured names them
# (posterm --folders and --records); record WHAT STAMP is the path of a
# record in a shop folder.
folders=$("$POSTERM" --folders)
record() {
    "$POSTERM" --records | awk -F '\t' -v what="$1" -v stamp="${2-}" \
        '$1 == what { sub(/YYYYMMDD(hhmm)?/, stamp, $2); print $2 }'
}
stock_file=$(record "stock file" 20170927)
sale_log=$(record "sale log" 20170927)
refund_log=$(record "refund log" 20170927)
settlement=$(record settlement 20170927)
stock_report=$(record "stock report" 20170927)
receipts=$(dirname "$(record receipt 201709270010)")
stock_files=$(dirname "$stock_file")
sale_logs=$(dirname "$sale_log")
refund_logs=$(dirname "$refund_log")
settlements=$(dirname "$settlement")
stock_reports=$(dirname "$stock_report")
if [ -z "$folders" ] || [ -z "$stock_file" ] || [ -z "$stock_report" ] || [ -z "$receipts" ]; then
    echo "bench: $POSTERM does not name its folders and records (posterm --folders, --records)" >&2
    exit 1
fi

mkshop() {
    for f in $folders; do mkdir -p "$1/$f"; done
}

now() { date +%s.%N; }
# Sleeps until the wall clock's fraction of a second is $1 (0 to 1).
sleep_to_fraction() {
    sleep "$(date +%s.%N | awk -v f="$1" '{ d = f - ($1 - int($1)); if (d < 0.05) d += 1; printf "%.3f", d }')"
}
# CPU time in nanoseconds of every thread of a process so far.
cpu_ns() {
    if [ -r "/proc/$1/schedstat" ]; then
        cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
    else
        awk -v tck="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%d", ($12 + $13) * 1e9 / tck }' "/proc/$1/stat"
    fi
}
wakeups() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { printf "%d", s }'
}
wait_for_file() {
    i=0
    while [ ! -s "$1" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
}
# Median seconds of each command, one per line, timed by hyperfine in sh.
# Usage: timed RUNS WARMUP PREPARE CMD... (PREPARE "" for none).
timed() {
    runs=$1; warm=$2; prep=$3; shift 3
    json=$work/hf.json
    rm -f "$json"
    if [ -n "$prep" ]; then
        hyperfine --shell=sh --style none --runs "$runs" --warmup "$warm" --prepare "$prep" --export-json "$json" "$@" >/dev/null 2>"$work/hf.err"
    else
        hyperfine --shell=sh --style none --runs "$runs" --warmup "$warm" --export-json "$json" "$@" >/dev/null 2>"$work/hf.err"
    fi || { sed 's/^/   hyperfine: /' "$work/hf.err" >&2; return 1; }
    awk -F: '/"median"/ { gsub(/[ ,]/, "", $2); print $2 }' "$json"
    # CPU seconds of each command (user + system, its children included),
    # less swayed than the wall time by whatever else the machine runs.
    awk -F: '/"user"/ { gsub(/[ ,]/, "", $2); u = $2 } /"system"/ { gsub(/[ ,]/, "", $2); print u + $2 }' "$json" >"$work/cpu"
}
ms() { awk -v s="$1" 'BEGIN { printf "%9.1f ms", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'; }
skip() { echo "   skipped: $*"; }

# Sets `built` to the program $2 (default posterm) of commit $1, built once
# into build/bench-before/ from that commit's files (its core library beside
# it); empty when there is none.
commit_program() {
    built=
    program=${2:-posterm}
    [ -n "$1" ] || return 0
    dir=$root/build/bench-before/$1
    if [ ! -x "$dir/build/bin/$program" ]; then
        if ! git -C "$root" cat-file -e "$1^{commit}" 2>/dev/null; then
            echo "   before: commit $1 is not in this clone; left out"
            return 0
        fi
        echo "   before: building the $program of commit $(printf %.12s "$1") (once, into build/bench-before/)"
        # The commit's files once; another of its programs builds beside.
        if [ ! -f "$dir/src/CMakeLists.txt" ]; then
            rm -rf "$dir"; mkdir -p "$dir/src"
            git -C "$root" archive "$1" | tar -x -C "$dir/src" || { rm -rf "$dir"; echo "   before: $1 could not be unpacked; left out"; return 0; }
        fi
        if ! { $CMAKE -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_TESTS=OFF &&
            $CMAKE --build "$dir/build" -j "$cores" --target "$program"; } >"$dir/build.log" 2>&1; then
            echo "   before: the build failed (see $dir/build.log); left out"
            return 0
        fi
    fi
    built=$dir/build/bin/$program
}
# `before` for commit BEFORE, `durable` for commit DURABLE.
before_posterm() { commit_program "$BEFORE"; before=$built; }
durable_posterm() { commit_program "$DURABLE"; durable=$built; }

began=$(date +%s)
cores=$(nproc 2>/dev/null || echo 1)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null)
echo "posterm benchmarks: $cores cores${cpu:+, $cpu}; $POSTERM"
echo "tools: hyperfine $have_hyperfine, /usr/bin/time $have_time, faketime $have_faketime"

# ---------------------------------------------------------------------------
if want idle; then
echo
echo "1. Idle terminal: powered on, waiting at the home menu for 5 s"
shop=$work/idle; mkshop "$shop"
mkfifo "$work/idle.in"
(cd "$shop" && PATH=$STUBPATH exec "$POSTERM" <"$work/idle.in" >/dev/null 2>&1) &
pid=$!
exec 3>"$work/idle.in"
printf '1\n' >&3
sleep 1
c0=$(cpu_ns $pid); w0=$(wakeups $pid); t0=$(now)
sleep 5
c1=$(cpu_ns $pid); w1=$(wakeups $pid); t1=$(now)
exec 3>&-
wait $pid
awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v w0="$w0" -v w1="$w1" 'BEGIN {
    real = t1 - t0; cpu = (c1 - c0) / 1e9
    printf "   CPU %.4f s in %.2f s real: %.3f %% of one core; %.1f wake-ups a second\n", cpu, real, 100 * cpu / real, (w1 - w0) / real
}'
fi

# ---------------------------------------------------------------------------
if want clock; then
echo
echo "2. Clock with every core busy ($cores busy loops): counted against real seconds"
i=0
while [ $i -lt "$cores" ]; do
    sh -c 'while :; do :; done' &
    load_pids="$load_pids $!"
    i=$((i + 1))
done
sleep 1
shop=$work/clock; mkshop "$shop"
mkfifo "$work/clock.in"
# Start and stamp well inside a wall-clock second, so the seconds that the
# clock should have counted are the second boundaries in between.
sleep_to_fraction 0.2
t_start=$(now)
(cd "$shop" && PATH=$STUBPATH exec "$POSTERM" <"$work/clock.in" >/dev/null 2>&1) &
pid=$!
exec 3>"$work/clock.in"
printf '1\n' >&3
sleep 9.5
sleep_to_fraction 0.5
t_stamp=$(now)
printf '5\n' >&3
report=$(ls "$shop/$stock_reports"/* 2>/dev/null | head -n 1)
wait_for_file "${report:-$shop/$stock_report}"
report=$(ls "$shop/$stock_reports"/* 2>/dev/null | head -n 1)
printf '1\n' >&3
exec 3>&-
wait $pid
for p in $load_pids; do kill "$p" 2>/dev/null; done
load_pids=
if [ -n "$report" ] && [ -s "$report" ]; then
    # The header "....2017.09.DD.hh.mm": from 00:10, minutes 10 to 58 are the
    # first nine seconds, then every simulated hour is ten.
    head -n 1 "$report" | tr -d '\r' | awk -F. -v ts="$t_start" -v te="$t_stamp" '{
        d = $3 + 0; h = $4 + 0; m = $5 + 0
        counted = (d - 27) * 240 + (h == 0 ? (m - 10) / 6 : 9 + (h - 1) * 10 + m / 6)
        boundaries = int(te) - int(ts)
        printf "   simulated %02d:%02d on day %d after %.2f s real: counted %d of %d wall-clock seconds: %.3f\n", h, m, d, te - ts, counted, boundaries, counted / boundaries
    }'
else
    skip "no stock report was written"
fi
fi

# ---------------------------------------------------------------------------
if want stock; then
echo
echo "3. Stock-file load: start, load the stock, power-on prompt, end of input"
if [ $have_hyperfine = yes ]; then
    for n in 200000 400000; do
        mkshop "$work/load$n"
        LC_ALL=C awk -v n=$n -f "$bench/stock.awk" >"$work/load$n/$stock_file"
    done
    mkshop "$work/load0"
    (cd "$work/load0" && PATH=$STUBPATH "$POSTERM" </dev/null >/dev/null)  # the default stock
    if t=$(timed 10 2 "" \
        "cd '$work/load0' && PATH='$STUBPATH' '$POSTERM' </dev/null >/dev/null" \
        "cd '$work/load200000' && PATH='$STUBPATH' '$POSTERM' </dev/null >/dev/null" \
        "cd '$work/load400000' && PATH='$STUBPATH' '$POSTERM' </dev/null >/dev/null"); then
        set -- $t
        printf "   %-28s %s\n" "default stock (2 entries)" "$(ms "$1")"
        printf "   %-28s %s\n" "200,000 entries (5.2 MB)" "$(ms "$2")"
        printf "   %-28s %s\n" "400,000 entries (10.4 MB)" "$(ms "$3")"
        awk -v b="$1" -v s="$2" -v l="$3" 'BEGIN {
            printf "   400k / 200k: %.2f (less the start-up: %.2f); %.2f us per added entry\n", l / s, (l - b) / (s - b), (l - s) / 200000 * 1e6 }'
    fi
    # Every entry arrives: the stock report of the larger file lists them all.
    (cd "$work/load400000" && printf '1\n5\n1\n' | PATH=$STUBPATH "$POSTERM" >/dev/null 2>&1)
    echo "   stock report of the larger file: $(($(wc -l <"$work/load400000/$stock_report") - 1)) entries"
    rm -rf "$work"/load*
else
    skip "hyperfine is not installed (Debian package hyperfine)"
fi
fi

# ---------------------------------------------------------------------------
if want day; then
echo
small=$SCANS; large=$((SCANS * 2))
echo "4. Scripted day: $small scans and $((small / 10)) checkouts against $large and $((large / 10))"
noclear=
if $CXX -std=c++20 -O2 -DNDEBUG -I "$root/core" "$bench/noclear.cpp" "$(dirname "$(dirname "$POSTERM")")/libposcore.a" \
    -pthread -o "$work/noclear" 2>"$work/cxx.err"; then
    noclear=$work/noclear
fi
if [ $have_hyperfine = yes ]; then
    for n in $small $large; do
        awk -v scans=$n -v checkouts=$((n / 10)) -f "$bench/day.awk" >"$work/day$n.in"
    done
    awk -v scans=$small -v checkouts=0 -f "$bench/day.awk" >"$work/scans$small.in"
    shop=$work/day; mkshop "$shop"
    if [ $have_faketime = yes ]; then
        # Seconds frozen: the simulated clock stands at 00:10 of the first day.
        ft="LD_PRELOAD='$libfaketime' FAKETIME='2020-01-01 00:00:30'"
        echo "   under libfaketime at 2020-01-01 00:00:30: the simulated clock stands still"
    else
        ft=
        echo "   faketime is not installed (Debian package faketime): the simulated clock runs"
    fi
    prep="rm -f '$shop/$receipts'/* '$shop/$sale_logs'/* '$shop/$stock_files'/*"
    # run ENVIRONMENT PROGRAM SCRIPT
    run() { echo "cd '$shop' && $1 $ft '$2' <'$work/$3.in' >/dev/null"; }
    real_clear="TERM=\${TERM:-xterm}"
    stub_clear="PATH='$STUBPATH'"
    r_small='' r_large='' s_small='' n_small='' n_large='' n_scans=''
    rc_small='' rc_large='' sc_small='' nc_small='' nc_large='' nc_scans=''
    if t=$(timed 1 0 "$prep" "$(run "$real_clear" "$POSTERM" day$small)" "$(run "$real_clear" "$POSTERM" day$large)" "$(run "$stub_clear" "$POSTERM" day$small)"); then
        set -- $t; r_small=$1; r_large=$2; s_small=$3
        cpu=$(cat "$work/cpu"); set -- $cpu; rc_small=$1; rc_large=$2; sc_small=$3
    fi
    if [ -n "$noclear" ]; then
        if t=$(timed 3 0 "$prep" "$(run "" "$noclear" day$small)" "$(run "" "$noclear" day$large)" "$(run "" "$noclear" scans$small)"); then
            set -- $t; n_small=$1; n_large=$2; n_scans=$3
            cpu=$(cat "$work/cpu"); set -- $cpu; nc_small=$1; nc_large=$2; nc_scans=$3
        fi
    else
        echo "   the no-clear variant could not be built:"; sed 's/^/   /' "$work/cxx.err"
    fi
    row() {  # label, wall small, wall large, cpu small, cpu large
        printf "   %-42s %s %s %5s %s %s %5s\n" "$1" "$(ms "$2")" "$(if [ -n "$3" ]; then ms "$3"; else printf '%12s' ''; fi)" \
            "$(if [ -n "$3" ]; then ratio "$3" "$2"; fi)" "$(ms "$4")" "$(if [ -n "$5" ]; then ms "$5"; else printf '%12s' ''; fi)" \
            "$(if [ -n "$5" ]; then ratio "$5" "$4"; fi)"
    }
    printf "   %-42s %12s %12s %5s %12s %12s %5s\n" "" "wall $small" "wall $large" "ratio" "CPU $small" "CPU $large" "ratio"
    [ -n "$r_small" ] && row "posterm, real clear (TERM=\${TERM:-xterm})" "$r_small" "$r_large" "$rc_small" "$rc_large"
    [ -n "$s_small" ] && row "posterm, clear a no-op script on PATH" "$s_small" "" "$sc_small" ""
    [ -n "$n_small" ] && row "same core, no clear at all (bench/noclear)" "$n_small" "$n_large" "$nc_small" "$nc_large"
    [ -n "$n_scans" ] && row "no clear, the scans alone (no checkout)" "$n_scans" "" "$nc_scans" ""
    if [ -n "$r_small" ] && [ -n "$n_small" ]; then
        clears=$((small + 2 * (small / 10) + 2))
        awk -v r="$r_small" -v s="$s_small" -v n="$n_small" -v sc="$n_scans" -v rc="$rc_small" -v nc="$nc_small" \
            -v scc="$nc_scans" -v c="$clears" -v k=$((small / 10)) -v scans="$small" 'BEGIN {
            printf "   where the time goes in the smaller day (%d clears, one per screen):\n", c
            printf "     the clear: %.1f %% of the wall time and %.1f %% of the CPU; %.2f ms a screen, %.2f ms with the no-op clear,\n", 100 * (r - n) / r, 100 * (rc - nc) / rc, (r - n) / c * 1000, (s - n) / c * 1000
            printf "       so the cost is starting the shell command, not clearing\n"
            printf "     a checkout (receipt, log entry, stock file, each synced): %.2f ms wall, %.3f ms CPU\n", (n - sc) / k * 1000, (nc - scc) / k * 1000
            printf "     a scan with its screen, clear left out: %.1f us wall\n", sc / scans * 1e6
        }'
    fi
else
    skip "hyperfine is not installed (Debian package hyperfine)"
fi
fi

# ---------------------------------------------------------------------------
if want settlement; then
echo
e1=$ENTRIES; e2=$((ENTRIES * 2))
names=$((ENTRIES * 8 / 43)); [ $names -gt 0 ] || names=1
echo "5. Settlement (choice 7, and every day change): a sale log of $e1 entries of 1 to 5 item lines,"
echo "   $names names (a quarter of them Korean), and a refund log of $((e1 / 10)) blocks; against twice the entries"
if [ $have_hyperfine = yes ]; then
    # The day's logs: s1 and s2 (twice the entries, the same names), f1 and
    # f2 the same with 1,000 names, s0 both logs empty.
    mklogs() {  # folder entries names
        mkshop "$1"
        LC_ALL=C $AWK -v n="$2" -v names="$3" -v sale="$1/$sale_log" \
            -v refund="$1/$refund_log" -f "$bench/salelog.awk"
    }
    mklogs "$work/s0" 0 1
    : >"$work/s0/$sale_log"; : >"$work/s0/$refund_log"
    mklogs "$work/s1" $e1 $names; mklogs "$work/s2" $e2 $names
    mb() { du -b "$1/$sale_logs"/* "$1/$refund_logs"/* | awk '{ s += $1 } END { printf "%.1f MB", s / 1e6 }'; }
    echo "   logs: $(mb "$work/s1") and $(mb "$work/s2"); awk is $AWK; hyperfine medians of 5 runs"
    printf '1\n7\n' >"$work/settle.in"
    before_posterm
    durable_posterm
    # Each posterm run is the whole program given 1, 7 and the end of input,
    # as a user would run it; the same run over empty logs is taken off.
    pos() { echo "cd '$work/$2' && PATH='$STUBPATH' exec '$1' <'$work/settle.in' >/dev/null"; }
    agg() {
        l=$work/$1
        echo "LC_ALL=C exec $AWK -f '$bench/settle.awk' S=1 P=2 Q=3 K=2 'FS=,\t' '$l/$sale_log' S=2 P=3 Q=2 K=3 'FS=, ' '$l/$refund_log'"
    }
    readall() { echo "exec cat '$work/$1/$sale_logs'/* '$work/$1/$refund_logs'/*"; }
    # The yardstick's own check: posterm writes what awk prints, byte for
    # byte, under the report's date line.
    sh -c "$(agg s1)" >"$work/awk.out"
    same() {
        rm -f "$work/s1/$settlements"/*
        sh -c "$(pos "$1" s1)"
        if tail -n +2 "$work/s1/$settlement" | cmp -s - "$work/awk.out"; then echo "the same"; else echo "NOT the same"; fi
    }
    checked="now: $(same "$POSTERM")"
    [ -z "$before" ] || checked="$checked; before: $(same "$before")"
    [ -z "$durable" ] || checked="$checked; $(printf %.7s "$DURABLE"): $(same "$durable")"
    echo "   $(wc -l <"$work/awk.out") lines of report by awk and by posterm ($checked)"
    prep="rm -f '$work'/s*/'$settlements'/*"
    set -- "$(pos "$POSTERM" s0)" "$(pos "$POSTERM" s1)" "$(pos "$POSTERM" s2)" \
        "$(agg s1)" "$(agg s2)" "$(readall s1)" "$(readall s2)"
    [ -z "$before" ] || set -- "$@" "$(pos "$before" s0)" "$(pos "$before" s1)" "$(pos "$before" s2)"
    [ -z "$durable" ] || set -- "$@" "$(pos "$durable" s0)" "$(pos "$durable" s1)" "$(pos "$durable" s2)"
    if t=$(timed 5 1 "$prep" "$@"); then
        # Today's, the yardsticks, then BEFORE's and DURABLE's when built.
        set -- $t; now0=$1 now1=$2 now2=$3 awk1=$4 awk2=$5 cat1=$6 cat2=$7; shift 7
        if [ -n "$before" ]; then bef0=$1 bef1=$2 bef2=$3; shift 3; fi
        [ -z "$durable" ] || { dur0=$1 dur1=$2 dur2=$3; }
        set -- $(cat "$work/cpu"); cnow0=$1 cnow1=$2 cawk1=$4; shift 7
        if [ -n "$before" ]; then cbef0=$1 cbef1=$2; shift 3; fi
        less() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a - b }'; }
        ms1() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
        frac() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else printf "n/a" }'; }
        mem_now1='' mem_now2='' mem_bef1='' mem_bef2='' mem_dur1='' mem_dur2='' mem_awk1='' mem_awk2=''
        if [ $have_time = yes ]; then
            mklogs "$work/f1" $e1 1000; mklogs "$work/f2" $e2 1000
            # Peak resident memory, VmHWM, as the kernel reports it at the end.
            mem() { rm -f "$work"/s*/"$settlements"/* "$work"/f*/"$settlements"/*; /usr/bin/time -f %M -o "$work/mem" sh -c "$1" >/dev/null 2>&1; echo "$(cat "$work/mem") KB"; }
            mem_now1=$(mem "$(pos "$POSTERM" s1)"); mem_now2=$(mem "$(pos "$POSTERM" s2)")
            mem_awk1=$(mem "$(agg s1)"); mem_awk2=$(mem "$(agg s2)")
            few_now="$(mem "$(pos "$POSTERM" f1)") / $(mem "$(pos "$POSTERM" f2)")"
            if [ -n "$before" ]; then
                mem_bef1=$(mem "$(pos "$before" s1)"); mem_bef2=$(mem "$(pos "$before" s2)")
                few_bef="$(mem "$(pos "$before" f1)") / $(mem "$(pos "$before" f2)")"
            fi
            if [ -n "$durable" ]; then
                mem_dur1=$(mem "$(pos "$durable" s1)"); mem_dur2=$(mem "$(pos "$durable" s2)")
            fi
        fi
        line() { printf "   %-38s %s %s %6s %12s %12s\n" "$1" "$(ms "$2")" "$(ms "$3")" "$(ratio "$3" "$2")" "$4" "$5"; }
        printf "   %-38s %12s %12s %6s %12s %12s\n" "" "$e1" "$e2" "ratio" "VmHWM $e1" "VmHWM $e2"
        line "settlement now (less empty logs)" "$(less "$now1" "$now0")" "$(less "$now2" "$now0")" "$mem_now1" "$mem_now2"
        [ -z "$before" ] || line "settlement before, $(printf %.7s "$BEFORE") (less empty)" "$(less "$bef1" "$bef0")" "$(less "$bef2" "$bef0")" "$mem_bef1" "$mem_bef2"
        # The report all or nothing: its bytes go into the intent first.
        [ -z "$durable" ] || line "no report intent, $(printf %.7s "$DURABLE") (less empty)" "$(less "$dur1" "$dur0")" "$(less "$dur2" "$dur0")" "$mem_dur1" "$mem_dur2"
        line "awk, the same aggregation" "$awk1" "$awk2" "$mem_awk1" "$mem_awk2"
        line "cat >/dev/null, the same logs" "$cat1" "$cat2" "" ""
        rel() {  # label, settlement at e1 and e2, yardstick at e1 and e2
            printf "   %-38s %12s %12s\n" "$1" "$(frac "$2" "$4")" "$(frac "$3" "$5")"
        }
        rel "now / awk" "$(less "$now1" "$now0")" "$(less "$now2" "$now0")" "$awk1" "$awk2"
        [ -z "$before" ] || rel "before / awk" "$(less "$bef1" "$bef0")" "$(less "$bef2" "$bef0")" "$awk1" "$awk2"
        rel "now / cat" "$(less "$now1" "$now0")" "$(less "$now2" "$now0")" "$cat1" "$cat2"
        [ -z "$before" ] || rel "before / cat" "$(less "$bef1" "$bef0")" "$(less "$bef2" "$bef0")" "$cat1" "$cat2"
        printf "   %-38s %12s\n" "now / awk in CPU time" "$(frac "$(less "$cnow1" "$cnow0")" "$cawk1")"
        [ -z "$before" ] || printf "   %-38s %12s\n" "before / awk in CPU time" "$(frac "$(less "$cbef1" "$cbef0")" "$cawk1")"
        echo "   the run over empty logs, taken off above: now $(ms1 "$now0")${before:+, before $(ms1 "$bef0")}${durable:+, $(printf %.7s "$DURABLE") $(ms1 "$dur0")}"
        echo "   the report: $(wc -c <"$work/awk.out") bytes, written twice now (intent, then the settlement file)"
        if [ $have_time = yes ]; then
            echo "   VmHWM with 1,000 names, $e1 / $e2 entries: now $few_now${before:+; before $few_bef}"
        else
            echo "   peak memory skipped: /usr/bin/time is not installed (Debian package time)"
        fi
    fi
    rm -rf "$work"/s0 "$work"/s1 "$work"/s2 "$work"/f1 "$work"/f2
else
    skip "hyperfine is not installed (Debian package hyperfine)"
fi
fi

# ---------------------------------------------------------------------------
if want checkout; then
echo
echo "6. A checkout's cost in the core, without clear: $CHECKOUTS checkouts, each a receipt, a log entry"
echo "   and a stock file: before (BEFORE) checkouts and refunds became all or nothing, before (DURABLE)"
echo "   a new log's name was synced, and now; the first checkout of a day creates its log"
# One small program drives each core through the checkout screen, in shop
# folders on the same disk, in turn for three rounds; the median round is
# shown, since one slow sync of a shared disk can swing a round.
before_posterm
durable_posterm
if [ -n "$before" ] && $CMAKE --build "$root/build" -j "$cores" --target poscore >/dev/null 2>&1; then
    sides="before after"
    built=yes
    "$CXX" -std=c++20 -O2 -I"$root/build/bench-before/$BEFORE/src/core" "$bench/checkout_bench.cpp" \
        "$root/build/bench-before/$BEFORE/build/libposcore.a" -lpthread -o "$work/checkout-before" || built=no
    if [ -n "$durable" ]; then
        "$CXX" -std=c++20 -O2 -I"$root/build/bench-before/$DURABLE/src/core" "$bench/checkout_bench.cpp" \
            "$root/build/bench-before/$DURABLE/build/libposcore.a" -lpthread -o "$work/checkout-durable" || built=no
        sides="before durable after"
    fi
    "$CXX" -std=c++20 -O2 -I"$root/core" "$bench/checkout_bench.cpp" "$root/build/libposcore.a" -lpthread \
        -o "$work/checkout-after" || built=no
    if [ $built = yes ]; then
        median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
        for mode in log-there new-log; do
            m=$(echo $mode | tr - _)
            for round in 1 2 3; do
                for side in $sides; do
                    d=$work/checkout-$side-$round; rm -rf "$d"; mkshop "$d"
                    (cd "$d" && "$work/checkout-$side" "$CHECKOUTS" "$mode" "$sale_logs") >>"$work/rounds-$side-$m"
                done
            done
            for side in $sides; do
                eval "wall_${side}_$m=\$(cut -d' ' -f1 <\"\$work/rounds-$side-$m\" | median)"
                eval "cpu_${side}_$m=\$(cut -d' ' -f2 <\"\$work/rounds-$side-$m\" | median)"
            done
        done
        dlabel=$(printf %.7s "$DURABLE")
        printf "   %-34s %12s %12s %12s %8s\n" "" "$(printf %.7s "$BEFORE")" "${durable:+$dlabel}" "now" "now/${durable:+$dlabel}"
        row() {  # label, variable stem
            eval "b=\$${2}_before_$3 a=\$${2}_after_$3 d=\${${2}_durable_$3:-}"
            printf "   %-34s %9.1f us %12s %9.1f us %8s\n" "$1" "$b" "${d:+$(printf '%9.1f us' "$d")}" "$a" \
                "$(ratio "$a" "${d:-$b}")"
        }
        row "wall per checkout, log there" wall log_there
        row "CPU per checkout, log there" cpu log_there
        row "wall, first of a day (new log)" wall new_log
        row "CPU, first of a day (new log)" cpu new_log
        rm -rf "$work"/checkout-* "$work"/rounds-*
    else
        skip "the checkout program did not build"
    fi
else
    skip "no core of BEFORE to compare with"
fi
fi

# ---------------------------------------------------------------------------
if want report; then
echo
names=$((ENTRIES * 8 / 43)); [ $names -gt 0 ] || names=1
echo "7. Sales report (posreport) of the settlement's day of $ENTRIES entries, and of 30 such days,"
echo "   against the settlement (choice 7) of the same logs and cat of them"
if [ ! -x "$POSREPORT" ]; then
    skip "$POSREPORT is not built (make build builds it)"
elif [ $have_hyperfine = no ]; then
    skip "hyperfine is not installed (Debian package hyperfine)"
else
    # One day's logs, then 30 days that are hard links to them: the same
    # bytes under 30 dates (the page cache holds them once), and 30 shops of
    # one such day each for 30 settlements.
    r1=$work/r1; r30=$work/r30
    mkshop "$r1"
    LC_ALL=C $AWK -v n="$ENTRIES" -v names="$names" -v sale="$r1/$sale_log" \
        -v refund="$r1/$refund_log" -f "$bench/salelog.awk"
    mkshop "$r30"
    d=1
    while [ $d -le 30 ]; do
        dd=$(printf %02d $d)
        ln "$r1/$sale_log" "$r30/$(record "sale log" "201709$dd")"
        ln "$r1/$refund_log" "$r30/$(record "refund log" "201709$dd")"
        mkshop "$work/s30/$dd"
        ln "$r1/$sale_log" "$work/s30/$dd/$sale_logs/"
        ln "$r1/$refund_log" "$work/s30/$dd/$refund_logs/"
        d=$((d + 1))
    done
    printf '1\n7\n' >"$work/settle.in"
    mb=$(du -b "$r1/$sale_logs"/* "$r1/$refund_logs"/* | awk '{ s += $1 } END { printf "%.1f MB", s / 1e6 }')
    echo "   one day's logs: $mb; hyperfine medians (5 runs of one day, 3 of 30 days)"
    settle1="cd '$r1' && PATH='$STUBPATH' exec '$POSTERM' <'$work/settle.in' >/dev/null"
    settle30="for d in '$work'/s30/*; do (cd \"\$d\" && PATH='$STUBPATH' '$POSTERM' <'$work/settle.in' >/dev/null); done"
    report1="exec '$POSREPORT' -o - '$r1' >/dev/null"
    report30="exec '$POSREPORT' -o - '$r30' >/dev/null"
    cat1="exec cat '$r1/$sale_logs'/* '$r1/$refund_logs'/* >/dev/null"
    cat30="exec cat '$r30/$sale_logs'/* '$r30/$refund_logs'/* >/dev/null"
    prep="rm -f '$r1/$settlements'/* '$work'/s30/*/'$settlements'/*"
    if t1=$(timed 5 1 "$prep" "$report1" "$settle1" "$cat1") && t30=$(timed 3 1 "$prep" "$report30" "$settle30" "$cat30"); then
        set -- $t1; rep1=$1 set1=$2 cat1=$3
        set -- $t30; rep30=$1 set30=$2 cat30=$3
        set -- $(cat "$work/cpu"); crep30=$1 cset30=$2
        # The CPU time of one day again, the 30 days' figures having replaced it.
        timed 5 1 "$prep" "$report1" "$settle1" >/dev/null && { set -- $(cat "$work/cpu"); crep1=$1 cset1=$2; }
        mem1='' mem30=''
        if [ $have_time = yes ]; then
            mem() { /usr/bin/time -f %M -o "$work/mem" sh -c "$1" >/dev/null 2>&1; echo "$(cat "$work/mem") KB"; }
            mem1=$(mem "$report1"); mem30=$(mem "$report30"); mems=$(mem "$settle1")
        fi
        printf "   %-34s %12s %12s %7s %12s\n" "" "one day" "30 days" "30 / 1" "VmHWM"
        printf "   %-34s %s %s %7s %12s\n" "posreport" "$(ms "$rep1")" "$(ms "$rep30")" "$(ratio "$rep30" "$rep1")" "$mem1 / $mem30"
        printf "   %-34s %s %s %7s %12s\n" "settlement, posterm 1 7 (each day)" "$(ms "$set1")" "$(ms "$set30")" "$(ratio "$set30" "$set1")" "${mems:-}"
        printf "   %-34s %s %s %7s\n" "cat >/dev/null, the same logs" "$(ms "$cat1")" "$(ms "$cat30")" "$(ratio "$cat30" "$cat1")"
        printf "   %-34s %s %s %7s\n" "posreport, CPU time" "$(ms "$crep1")" "$(ms "$crep30")" "$(ratio "$crep30" "$crep1")"
        printf "   %-34s %s %s %7s\n" "settlement, CPU time" "$(ms "$cset1")" "$(ms "$cset30")" "$(ratio "$cset30" "$cset1")"
        printf "   %-34s %12s %12s\n" "posreport / settlement" "$(ratio "$rep1" "$set1")" "$(ratio "$rep30" "$set30")"
        printf "   %-34s %12s %12s\n" "the same in CPU time" "$(ratio "$crep1" "$cset1")" "$(ratio "$crep30" "$cset30")"
        printf "   %-34s %12s %12s\n" "posreport / cat" "$(ratio "$rep1" "$cat1")" "$(ratio "$rep30" "$cat30")"
    fi
    rm -rf "$r1" "$r30" "$work/s30"
fi
fi

# ---------------------------------------------------------------------------
if want receipts; then
echo
echo "8. Peak memory of posreport over $RECEIPTS and $((2 * RECEIPTS)) sale entries of distinct receipt numbers"
echo "   (1,000 a day), with every receipt and with the logs alone (a finding for each entry)"
if [ ! -x "$POSREPORT" ]; then
    skip "$POSREPORT is not built (make build builds it)"
elif [ $have_time = no ]; then
    skip "/usr/bin/time is not installed (Debian package time)"
else
    printf "   %-28s %14s %14s %7s\n" "" "$RECEIPTS" "$((2 * RECEIPTS))" "ratio"
    for with_receipts in 1 0; do
        set --
        for n in "$RECEIPTS" "$((2 * RECEIPTS))"; do
            r=$work/receipts-$n-$with_receipts
            mkshop "$r"
            LC_ALL=C $AWK -v n="$n" -v receipts="$with_receipts" -v logs="$r/$(record "sale log" @)" \
                -v numbered="$r/$(record receipt @)" -f "$bench/receipts.awk"
            /usr/bin/time -f %M -o "$work/mem" "$POSREPORT" -o - "$r" >/dev/null 2>&1
            set -- "$@" "$(cat "$work/mem")"
            rm -rf "$r"
        done
        what="logs and receipts"; [ "$with_receipts" = 1 ] || what="logs alone"
        printf "   %-28s %11s KB %11s KB %7s\n" "$what" "$1" "$2" "$(ratio "$2" "$1")"
    done
fi
fi

# ---------------------------------------------------------------------------
if want items; then
echo
echo "9. posstock: import of an items CSV and list of the stock file it makes, 200,000 and 400,000"
echo "   items, beside the terminal's own load of that file (start, load, power-on prompt, end of input)"
echo "   and the import of ITEMS_BEFORE"
if [ ! -x "$POSSTOCK" ]; then
    skip "$POSSTOCK is not built (make build builds it)"
elif [ $have_hyperfine = no ]; then
    skip "hyperfine is not installed (Debian package hyperfine)"
else
    commit_program "$ITEMS_BEFORE" posstock
    old_posstock=$built
    for n in 200000 400000; do
        mkshop "$work/items$n"
        LC_ALL=C awk -v n=$n -f "$bench/stock.awk" >"$work/items$n.txt"
        cp "$work/items$n.txt" "$work/items$n/$stock_file"
        LC_ALL=C awk -v n=$n -f "$bench/items.awk" >"$work/items$n.csv"
    done
    # The yardstick's own check: the import writes the file the terminal loads.
    same=yes
    for p in "$POSSTOCK" ${old_posstock:+"$old_posstock"}; do
        for n in 200000 400000; do
            "$p" import "$work/items$n.csv" "$work/items$n" >/dev/null 2>&1 &&
                cmp -s "$work/items$n.txt" "$work/items$n/$stock_file" || same=no
        done
    done
    echo "   the imports write the very files the terminal loads: $same; medians of $ITEMS_ROUNDS rounds,"
    echo "   each one run of every command in turn, so that a swing of the machine's load falls on all alike"
    load() { echo "cd '$work/items$1' && PATH='$STUBPATH' exec '$POSTERM' </dev/null >/dev/null"; }
    list() { echo "exec '$POSSTOCK' list '$work/items$1' >/dev/null"; }
    import() { echo "exec '${2:-$POSSTOCK}' import '$work/items$1.csv' '$work/items$1' >/dev/null 2>&1"; }
    # Each round a line of times, a column per command (a first round warms
    # the caches and is not kept); then each column's median.
    : >"$work/wall"; : >"$work/cpus"
    round=-1
    while [ $round -lt "$ITEMS_ROUNDS" ] && t=$(timed 1 0 "" "$(load 200000)" "$(load 400000)" "$(list 200000)" \
        "$(list 400000)" "$(import 200000)" "$(import 400000)" ${old_posstock:+"$(import 200000 "$old_posstock")"} \
        ${old_posstock:+"$(import 400000 "$old_posstock")"}); do
        if [ $round -ge 0 ]; then
            echo $t >>"$work/wall"
            echo $(cat "$work/cpu") >>"$work/cpus"
        fi
        round=$((round + 1))
    done
    columns() {
        $AWK '{ for (c = 1; c <= NF; c++) v[c, NR] = $c; n = NF }
            END {
                for (c = 1; c <= n; c++) {
                    for (i = 2; i <= NR; i++) for (j = i; j > 1 && v[c, j - 1] > v[c, j]; j--) {
                        x = v[c, j]; v[c, j] = v[c, j - 1]; v[c, j - 1] = x
                    }
                    printf "%s ", v[c, int((NR + 1) / 2)]
                }
            }' "$1"
    }
    if [ $round = "$ITEMS_ROUNDS" ]; then
        set -- $(columns "$work/wall"); l1=$1 l2=$2 s1=$3 s2=$4 i1=$5 i2=$6 o1=${7:-} o2=${8:-}
        set -- $(columns "$work/cpus"); cl1=$1 cl2=$2 cs1=$3 cs2=$4 ci1=$5 ci2=$6 co1=${7:-} co2=${8:-}
        mem() { if [ $have_time = yes ]; then /usr/bin/time -f %M -o "$work/mem" sh -c "$1" >/dev/null 2>&1; echo "$(cat "$work/mem") KB"; fi; }
        old=$(printf %.7s "$ITEMS_BEFORE")
        printf "   %-26s %12s %12s %9s %12s %12s %12s\n" "" "200,000" "400,000" "400k/200k" "/ load 200k" "/ load 400k" "VmHWM 400k"
        row() {  # label, 200k, 400k, memory command
            printf "   %-26s %s %s %9s %12s %12s %12s\n" "$1" "$(ms "$2")" "$(ms "$3")" "$(ratio "$3" "$2")" \
                "$(ratio "$2" "$l1")" "$(ratio "$3" "$l2")" "$(mem "$4")"
        }
        row "terminal's load" "$l1" "$l2" "$(load 400000)"
        row "posstock list" "$s1" "$s2" "$(list 400000)"
        row "posstock import" "$i1" "$i2" "$(import 400000)"
        [ -z "$old_posstock" ] || row "posstock import, $old" "$o1" "$o2" "$(import 400000 "$old_posstock")"
        printf "   %-26s %s %s %9s %12s %12s\n" "the same in CPU time:" "" "" "" "" ""
        printf "   %-26s %s %s %9s\n" "terminal's load" "$(ms "$cl1")" "$(ms "$cl2")" "$(ratio "$cl2" "$cl1")"
        cpurow() {  # label, 200k, 400k
            printf "   %-26s %s %s %9s %12s %12s\n" "$1" "$(ms "$2")" "$(ms "$3")" "$(ratio "$3" "$2")" \
                "$(ratio "$2" "$cl1")" "$(ratio "$3" "$cl2")"
        }
        cpurow "posstock list" "$cs1" "$cs2"
        cpurow "posstock import" "$ci1" "$ci2"
        [ -z "$old_posstock" ] || cpurow "posstock import, $old" "$co1" "$co2"
        echo "   (the import also writes and syncs the file; the load only reads it)"
    fi
    rm -rf "$work"/items*
fi
fi

echo
echo "whole run: $(($(date +%s) - began)) s"
