#!/bin/sh
# A shop day typed into `make run` in a tmux pane at a UTF-8 locale, read back
# as a person sees it: the Korean texts legible through luit, one screen per
# menu turn (the console cleared each time). It stops at once when the tmux
# server is gone or `make run` has ended: no wait could succeed then.
# Usage: shop_day.sh <repository>
set -u
repo=$(cd "$1" && pwd)
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d)
shop=$work/shop
# The server's socket in the test's own folder, where no other run can
# remove it and whence it goes with the folder.
TMUX_TMPDIR=$work
export TMUX_TMPDIR
socket=posday
session=day
ended="posday: make run ended"
pass=0
fail=0

cleanup() {
    tmux -L "$socket" kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
# Stopped (a time-out of ctest's, ^C), it ends; the clean-up runs on the way out.
trap 'exit 1' INT TERM

# Ends the test at once, with what it knows.
stop() {
    fail=$((fail + 1))
    echo "FAILED: $1"
    [ -n "${2:-}" ] && printf '%s\n' "--- pane" "$2"
    echo "passed $pass, failed $fail"
    exit 1
}

# The pane's text in $screen; the test stops when the server is gone (then
# capture-pane fails) or the pane says that `make run` ended.
read_pane() {
    screen=$(tmux -L "$socket" capture-pane -p -J -t "$session" 2>&1) ||
        stop "the tmux server is gone ($screen) while waiting for: $1"
    case $screen in
        *"$ended"*) stop "make run ended while waiting for: $1" "$screen" ;;
    esac
}
shows() { printf '%s\n' "$screen" | grep -F -q -- "$1"; }
# Stops the test when the server is gone.
server_there() {
    tmux -L "$socket" has-session -t "$session" 2>/dev/null || stop "the tmux server is gone while waiting for: $1"
}
type_line() { tmux -L "$socket" send-keys -t "$session" -l "$1"; tmux -L "$socket" send-keys -t "$session" Enter; }

# Waits until the pane shows the text (up to $2 seconds, default 30).
wait_for() {
    limit=$(( ${2:-30} * 10 ))
    i=0
    while [ "$i" -lt "$limit" ]; do
        read_pane "$1"
        shows "$1" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    echo "--- pane while waiting for: $1"
    printf '%s\n' "$screen"
    return 1
}

# Waits until a file matching the pattern exists in a shop folder.
wait_file() {
    i=0
    while [ "$i" -lt 300 ]; do
        ls "$shop/$1" 2>/dev/null | grep -q -- "$2" && return 0
        server_there "a file $2 in $1"
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# Waits until the pane no longer shows the text (the screen was cleared).
wait_gone() {
    i=0
    while [ "$i" -lt 300 ]; do
        read_pane "$1 to go"
        shows "$1" || return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# Runs the command until it succeeds, for up to 30 seconds.
eventually() {
    i=0
    while [ "$i" -lt 300 ]; do
        "$@" && return 0
        server_there "$*"
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

ok() { pass=$((pass + 1)); echo "ok: $1"; }
bad() { fail=$((fail + 1)); echo "FAILED: $1"; }
expect() { if wait_for "$2" "${3:-30}"; then ok "$1"; else bad "$1"; fi; }

# One home screen at a time: the console was cleared before it was drawn.
one_screen() {
    read_pane "$1"
    n=$(printf '%s\n' "$screen" | grep -c -F "Casher View")
    if [ "$n" -eq 1 ]; then ok "$1: one screen on the console"; else bad "$1: $n cashier screens on the console"; fi
}

# The last receipt number, from the newest receipt file's name.
receipt_number() {
    ls "$shop/sale" 2>/dev/null | sed -n 's/^sale_\([0-9]*\)\.txt$/\1/p' | tail -n 1
}

# Not under the make that runs the tests: its job server is not ours.
unset MAKEFLAGS MAKELEVEL MFLAGS
tmux -L "$socket" -f /dev/null new-session -d -s "$session" -x 120 -y 60 \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 make -s -C '$repo' run SHOP='$shop'; echo \"$ended: status \$?\"; sleep 600"

expect "power-on prompt" "1. power on" 600
type_line 1
expect "home menu" "1.InBarcode 2:NumOfGoods 3:Sell 4:Refund 5:Stock 6:Power Off"
read_pane "the home menu"
if shows "power on"; then bad "power-on prompt cleared away"; else ok "power-on prompt cleared away"; fi
one_screen "empty sale"

type_line 1
expect "scan prompt in Korean" "바코드번호입력"
type_line 001
expect "fruit on the cashier screen" "Total Buy : 100"
type_line 1
expect "scan prompt again" "바코드번호입력"
type_line 001
expect "second fruit" "Total Buy : 200"
type_line 1
expect "scan prompt for beer" "바코드번호입력"
type_line 010
expect "beer added" "Total Buy : 350"
one_screen "three scans"

type_line 2
expect "line number prompt" "No:"
type_line 2
expect "quantity prompt" "how many?"
type_line 1
expect "two beers" "Total Buy : 500"

type_line 3
expect "cash prompt in Korean" "받은돈 입력"
type_line 1000
expect "change on the checkout screen" "Change : 500"
expect "back prompt in Korean" "1. 뒤로"
type_line 1
expect "fresh sale" "Total Buy : 0"
one_screen "after checkout"

number=$(receipt_number)
if [ -n "$number" ]; then ok "receipt written ($number)"; else bad "receipt written"; fi
type_line 4
expect "refund prompt in Korean" "영수증 번호를 입력하세요. (YYYYMMDDhhmm)"
type_line "$number"
expect "refund confirmation in Korean" "정말 환불하시겠습니까 yes=1 no=-1?"
type_line 1
if wait_file refund "^refund_$number.txt$"; then ok "refund file written"; else bad "refund file written"; fi
expect "home menu after the refund" "Total Buy : 0"

type_line 5
expect "stock report title in Korean" "재고 확인"
expect "refunded fruit back in stock" "fruit, 100, 100"
expect "stock report back prompt" "1. 뒤로"
type_line 1
if wait_gone "재고 확인"; then ok "report cleared away"; else bad "report cleared away"; fi
expect "home menu after the report" "Total Buy : 0"

type_line 7
if wait_file settle '^settle_2017092[0-9]*\.txt$'; then ok "settlement written"; else bad "settlement written"; fi
expect "home menu after settling" "Total Buy : 0"
settled() { iconv -f CP949 -t UTF-8 "$shop"/settle/*.txt 2>/dev/null | grep -F -q "판매금액 : 500"; }
if eventually settled; then
    ok "settlement reads correctly"
else
    bad "settlement reads correctly"
fi
one_screen "end of the day"

echo "passed $pass, failed $fail"
[ "$fail" -eq 0 ]
