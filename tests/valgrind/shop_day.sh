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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
shop=$work/shop
for folder in stock sale saleinfo refund refundinfo settle std time; do mkdir -p "$shop/$folder"; done
printf 'T1' >"$shop/time/time.txt"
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
for record in sale/sale_201709270010.txt saleinfo/20170927_sale_management.txt \
    refund/refund_201709270010.txt refundinfo/20170927_refund_management.txt \
    std/stock_20170927.txt settle/settle_20170927.txt stock/20170927_product.txt; do
    [ -s "$record" ] || { echo "the day left no $record"; fail=1; }
done
if [ "$fail" -ne 0 ]; then
    echo "--- valgrind"
    cat "$work/valgrind.log"
    echo "--- standard error"
    cat "$work/err.txt"
fi
exit "$fail"
