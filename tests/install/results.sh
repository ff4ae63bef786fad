# Sourced by the install tests: a temporary folder $work removed at the end,
# and the counting of results.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
pass=0
fail=0
nl='
'
ok() { pass=$((pass + 1)); echo "ok: $1"; }
bad() { fail=$((fail + 1)); printf 'FAILED: %s\n' "$1"; }
# The last word: the counts, and the exit status.
finish() {
    echo "passed $pass, failed $fail"
    [ "$fail" -eq 0 ]
}
