#!/bin/sh
# posterm under valgrind's memcheck over a scripted shop day: two sales, a
# refund, the stock report (5) and the settlement (7), a power-off and back,
# and answers the menu does not know. Passes when valgrind reports no error
# and no leak, and the day left its records.
# Usage: shop_day.sh <posterm> <suppressions>
set -u
posterm=$1
suppressions=$2
command -v valgrind >/dev/null 2>&1 || { echo "valgrind is not installed (scripts/setup.sh test)"; exit 1; }

# A frozen wall clock (seconds field fixed) keeps the terminal at 00:10 on
# day 27, so the refund can name the receipt of the first sale.
libfaketime=
for d in /usr/lib/x86_64-linux-gnu /usr/lib/aarch64-linux-gnu /usr/lib64 /usr/lib /usr/local/lib; do
    [ -r "$d/faketime/libfaketime.so.1" ] && { libfaketime=$d/faketime/libfaketime.so.1; break; }
done
[ -n "$libfaketime" ] || { echo "libfaketime is not installed (scripts/setup.sh test)"; exit 1; }

# The shop's folders and records as posterm names them (--folders, --records);
# record WHAT STAMP is the path of a record in the shop folder.
folders=$("$posterm" --folders)
record() {
    "$posterm" --records | awk -F '\t' -v what="$1" -v stamp="${2-}" \
        '$1 == what { sub(/YYYYMMDD(hhmm)?/, stamp, $2); print $2 }'
}
time_file=$(record "time file")
[ -n "$folders" ] && [ -n "$time_file" ] || { echo "posterm does not name its folders and records"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
shop=$work/shop
for folder in $folders; do mkdir -p "$shop/$folder"; done
printf 'T1' >"$shop/$time_file"
# A `clear` that prints nothing, so the run needs no terminal.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/clear"
chmod +x "$work/bin/clear"

# Power on; scan 001 twice and 010; add 3 to line 1; pay 1000 and answer
# the back prompt; a second sale; refund the first; the stock report; the
# settlement; power off and on; unknown answers; the end of input.
printf '%s\n' 1 1 001 1 001 1 010 2 1 3 3 1000 1 1 001 3 500 1 \
    4 201709270010 1 5 1 7 6 1 x 0 9 -1 >"$work/day.txt"

cd "$shop" || exit 1
PATH=$work/bin:$PATH LD_PRELOAD=$libfaketime FAKETIME='2020-01-01 00:00:30' \
    valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible \
    --show-leak-kinds=definite,possible --suppressions="$suppressions" --log-file="$work/valgrind.log" \
    "$posterm" <"$work/day.txt" >"$work/out.txt" 2>"$work/err.txt"
status=$?

fail=0
if [ "$status" -ne 0 ]; then
    echo "posterm under valgrind ended with $status"
    fail=1
fi
grep -q 'ERROR SUMMARY: 0 errors' "$work/valgrind.log" || { echo "valgrind reported errors"; fail=1; }
grep -q 'definitely lost: 0 bytes' "$work/valgrind.log" || grep -q 'All heap blocks were freed' "$work/valgrind.log" ||
    { echo "valgrind found memory definitely lost"; fail=1; }
for record in "receipt 201709270010" "sale log 20170927" "refund file 201709270010" "refund log 20170927" \
    "stock report 20170927" "settlement 20170927" "stock file 20170927"; do
    path=$(record "${record% *}" "${record##* }")
    [ -n "$path" ] && [ -s "$path" ] || { echo "the day left no $record (${path:-no such record})"; fail=1; }
done
if [ "$fail" -ne 0 ]; then
    echo "--- valgrind"
    cat "$work/valgrind.log"
    echo "--- standard error"
    cat "$work/err.txt"
fi
exit "$fail"
