#!/bin/sh
# The screen test (shop_day.sh) stops at once, failed, when no wait of it can
# succeed any more: when its tmux server is gone, and when `make run` in the
# pane has ended. tmux is a stub that plays each; a run that still polls is
# ended after a minute and fails.
# Usage: stops_test.sh <repository>
set -u
repo=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
pass=0
fail=0

# tmux: starts the session without running anything; then, as TMUX_PLAY says,
# has no server ("gone") or shows a pane where `make run` failed ("ended").
mkdir "$work/bin"
cat >"$work/bin/tmux" <<'EOF'
#!/bin/sh
while [ $# -gt 0 ]; do
    case $1 in
        -L | -f | -t) shift 2 ;;
        *) break ;;
    esac
done
[ "$1" = new-session ] && exit 0
if [ "$TMUX_PLAY" = gone ]; then
    echo "error connecting to $TMUX_TMPDIR/tmux-0/posday (No such file or directory)" >&2
    exit 1
fi
case $1 in
    capture-pane) printf '%s\n' "make: *** [Makefile:55: run] Error 2" "posday: make run ended: status 2" ;;
esac
exit 0
EOF
chmod +x "$work/bin/tmux"

# One case: check NAME PLAY LINE runs the screen test against the stub and
# wants its status 1 and the line in its output.
check() {
    TMUX_PLAY=$2 PATH="$work/bin:$PATH" timeout -k 5 60 "$repo/tests/screen/shop_day.sh" "$repo" >"$work/$1.out" 2>&1
    got=$?
    if [ "$got" -eq 1 ] && grep -F -q -- "$3" "$work/$1.out"; then
        pass=$((pass + 1))
        echo "ok: $1"
    else
        fail=$((fail + 1))
        echo "FAILED: $1: status $got (124 or 137: still polling after a minute), expected 1 and the line: $3"
        tail -n 20 "$work/$1.out"
    fi
}

check server_gone gone "FAILED: the tmux server is gone"
check make_run_ended ended "FAILED: make run ended while waiting for: 1. power on"

echo "passed $pass, failed $fail"
[ "$fail" -eq 0 ]
