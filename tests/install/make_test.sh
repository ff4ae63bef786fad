#!/bin/sh
# The Makefile's targets for use, run as a user types them in the source tree.
#   prefix  `make install` refuses a PREFIX that is not an absolute path,
#           in one line and before anything is built (a dry run shows it);
#   report  `make report` for a shop folder that is not there yet, as on a
#           fresh clone, prepares it as `make run` does and writes the page
#           (it builds posreport in build-run/, as `make run` builds there).
# Usage: make_test.sh <repository> prefix|report
set -u
repo=$(cd "$1" && pwd)
what=$2
. "$(dirname "$0")/results.sh"
# Not under the make that runs the tests: its job server is not ours.
unset MAKEFLAGS MAKELEVEL MFLAGS

case $what in
    prefix)
        # shellcheck disable=SC2088 # a ~ that no shell expanded is relative too
        for prefix in relative/path . "" "~/.local"; do
            make -n --no-print-directory -C "$repo" install PREFIX="$prefix" >"$work/out" 2>"$work/err"
            status=$?
            lines=$(wc -l <"$work/err")
            if [ "$status" -ne 0 ] && [ "$lines" -eq 1 ] && [ ! -s "$work/out" ] &&
                grep -q -F "make install: PREFIX must be an absolute path, not \"$prefix\"" "$work/err"; then
                ok "PREFIX=$prefix refused"
            else
                bad "PREFIX=$prefix: status $status, standard error:$nl$(cat "$work/err")${nl}standard output:$nl$(head -n 5 "$work/out")"
            fi
        done
        if make -n --no-print-directory -C "$repo" install PREFIX="$work/prefix" >"$work/out" 2>"$work/err" &&
            grep -q -F -- "--prefix \"$work/prefix\"" "$work/out"; then
            ok "an absolute PREFIX is taken"
        else
            bad "an absolute PREFIX:$nl$(cat "$work/err")"
        fi
        ;;
    report)
        shop=$work/fresh/shop
        if LANG=C LC_ALL=C make -s --no-print-directory -C "$repo" report SHOP="$shop" >"$work/make.log" 2>&1; then
            ok "make report ends with 0"
        else
            bad "make report failed:$nl$(tail -n 20 "$work/make.log")"
        fi
        folders=$(cd "$shop" 2>/dev/null && LC_ALL=C ls | tr '\n' ' ')
        if [ "$folders" = "refund refundinfo report.html sale saleinfo settle std stock time " ]; then
            ok "the shop folder holds its eight record folders and the page"
        else
            bad "the shop folder holds: $folders"
        fi
        if grep -q -i '<html' "$shop/report.html" 2>/dev/null; then ok "the page is a page"; else bad "no page"; fi
        ;;
    *)
        echo "usage: make_test.sh <repository> prefix|report" >&2
        exit 2
        ;;
esac
finish
