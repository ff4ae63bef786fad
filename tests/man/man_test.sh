#!/bin/sh
# The manual pages: each renders without a warning (groff -man -ww), names
# the version the programs print, lists in SYNOPSIS and OPTIONS exactly the
# options of the program's --help, and every exit status it lists is one the
# program gives: each is brought about and its status compared.
# posreport's page is checked only where posreport is built.
# Usage: man_test.sh <repository> <folder of the built programs>
set -u
repo=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 1; }
work=$(mktemp -d)
holder=""
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
pass=0
fail=0
ok() { pass=$((pass + 1)); echo "ok: $*"; }
bad() { fail=$((fail + 1)); echo "FAILED: $*"; }

pages="posterm poscheck posterm-shop posstock"
if [ -x "$bin/posreport" ]; then
    pages="$pages posreport"
else
    echo "skipped: posreport's page (posreport is not built)"
fi
version=$("$bin/posterm" --version)
folders=$("$bin/posterm" --folders)
[ -n "$folders" ] || { echo "FAILED: posterm --folders names no folder"; exit 1; }

# The page's sections NAME..., one after the other, roff requests kept.
section() {
    page=$1
    shift
    for name; do
        sed -n "/^\.SH \"\{0,1\}$name\"\{0,1\}\$/,/^\.SH /p" "$page" | sed '1d;$d'
    done
}

# The option words of a text, one a line, sorted: "--word", "-x" and "--".
options_of() {
    sed -e 's/\\-/-/g' -e 's/^\.[A-Z]* //' -e 's/"//g' |
        tr ' []|' '\n\n\n\n' | grep -E -- '^(--?[a-z][a-z0-9-]*|--)$' | LC_ALL=C sort -u
}

# A ready shop folder.
new_shop() {
    mkdir -p "$1"
    for folder in $folders; do mkdir -p "$1/$folder"; done
}

# Waits (up to 30 s) until the file holds the text.
wait_for() {
    i=0
    while [ "$i" -lt 300 ]; do
        grep -F -q -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# The status of PROGRAM run in a shop folder that another program holds.
status_in_held_shop() {
    shop=$work/held.$1
    new_shop "$shop"
    # flock execs the holder (-F), so killing it drops the lock.
    (cd "$shop" && exec flock -F . sh -c 'echo held >"$0"; exec sleep 600' "$work/held") >/dev/null 2>&1 &
    holder=$!
    wait_for "$work/held" held || return 99
    (cd "$shop" && "$bin/$1" </dev/null >/dev/null 2>&1)
    status=$?
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
    holder=""
    rm -f "$work/held"
    return "$status"
}

# The status of posterm ended by signal SIG while it waits at a prompt.
status_after_signal() {
    shop=$work/signal.$1
    new_shop "$shop"
    mkfifo "$work/in.$1"
    (cd "$shop" && exec "$bin/posterm" <"$work/in.$1" >"$work/out.$1" 2>&1) &
    terminal=$!
    exec 3>"$work/in.$1"
    wait_for "$work/out.$1" "power on" || { kill -KILL "$terminal"; exec 3>&-; return 99; }
    kill -s "$1" "$terminal"
    wait "$terminal"
    status=$?
    exec 3>&-
    return "$status"
}

# The status a program gives in the case the page lists as STATUS; 98 when
# the test knows no such case.
status_for() {
    program=$1 status=$2
    case $program:$status in
        posterm:0) new_shop "$work/end"; (cd "$work/end" && "$bin/posterm" </dev/null >/dev/null 2>&1) ;;
        posterm:1) status_in_held_shop posterm ;;
        posterm:2) "$bin/posterm" --no-such-option >/dev/null 2>&1 ;;
        poscheck:0) new_shop "$work/check"; (cd "$work/check" && "$bin/poscheck" >/dev/null 2>&1) ;;
        poscheck:75) status_in_held_shop poscheck ;;
        posreport:0) new_shop "$work/report"; (cd "$work" && "$bin/posreport" -o - "$work/report" >/dev/null 2>&1) ;;
        posreport:1) mkdir -p "$work/not-a-shop"; (cd "$work" && "$bin/posreport" -o - "$work/not-a-shop" >/dev/null 2>&1) ;;
        posreport:2) (cd "$work" && "$bin/posreport" --from 2017 -o - >/dev/null 2>&1) ;;
        posstock:0) new_shop "$work/items"; "$bin/posstock" list "$work/items" >/dev/null 2>&1 ;;
        posstock:1) mkdir -p "$work/no-stock"; "$bin/posstock" list "$work/no-stock" >/dev/null 2>&1 ;;
        posstock:2) "$bin/posstock" import >/dev/null 2>&1 ;;
        posterm-shop:0) "$bin/posterm-shop" --help >/dev/null 2>&1 ;;
        posterm-shop:1) : >"$work/a-file"; "$bin/posterm-shop" "$work/a-file" </dev/null >/dev/null 2>&1 ;;
        posterm-shop:2) "$bin/posterm-shop" --no-such-option >/dev/null 2>&1 ;;
        *) return 98 ;;
    esac
}

for program in $pages; do
    page=$repo/man/$program.1

    # ==== Lint ====
    warnings=$(groff -man -ww -z "$page" 2>&1)
    if [ -z "$warnings" ]; then ok "$program.1 renders without a warning"; else bad "$program.1: $warnings"; fi
    if head -n 1 "$page" | grep -q -F "\"$version\""; then
        ok "$program.1 names $version"
    else
        bad "$program.1 names another version than \"$version\": $(head -n 1 "$page")"
    fi

    # ==== Options: the page's and --help's are the same ====
    from_page=$(section "$page" SYNOPSIS OPTIONS | options_of)
    if [ "$program" = poscheck ]; then
        # It reads one option and no other argument, so it has no --help
        # either: running it would run the checks.
        from_help="--real-time"
    else
        from_help=$("$bin/$program" --help | grep -E '^(Usage:|  -)' | options_of)
    fi
    if [ "$from_page" = "$from_help" ]; then
        ok "$program.1 and --help name the same options:" $from_page
    else
        bad "$program.1 names the options" $from_page "and --help" $from_help
    fi

    # ==== Exit statuses: each one listed is one the program gives ====
    statuses=$(section "$page" "EXIT STATUS" | sed -n '/^\.TP/{n;s/^\.BI* \([0-9][0-9]*\)\( .*\)\{0,1\}$/\1/p;}')
    [ -n "$statuses" ] || bad "$program.1 lists no exit status"
    for status in $statuses; do
        status_for "$program" "$status"
        got=$?
        if [ "$got" -eq "$status" ]; then ok "$program exits with $status as its page says"; else bad "$program: the case of status $status gave $got"; fi
    done
done

# posterm's page lists 128+n after the signals of its SIGNALS section.
if section "$repo/man/posterm.1" "EXIT STATUS" | grep -q -F '.BI 128+ n'; then
    signals=$(section "$repo/man/posterm.1" SIGNALS | grep -o 'SIG[A-Z]*' | sort -u)
    [ -n "$signals" ] || bad "posterm.1 names no signal"
    for signal in $signals; do
        name=${signal#SIG}
        status_after_signal "$name"
        got=$?
        case $name in
            HUP) number=1 ;;
            INT) number=2 ;;
            TERM) number=15 ;;
            *) number=999 ;;
        esac
        want=$((128 + number))
        if [ "$got" -eq "$want" ]; then ok "posterm ends with $want after $signal"; else bad "posterm after $signal: $got, expected $want"; fi
    done
else
    bad "posterm.1 lists no status after a signal"
fi

echo "passed $pass, failed $fail"
[ "$fail" -eq 0 ]
