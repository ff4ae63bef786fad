#!/bin/sh
# The launcher's decisions: which folders it makes, which posterm it starts,
# in which folder, under luit or not, what it prints and how it exits. posterm
# and luit are stubs that log their calls; a console is a pseudo-terminal
# made by script(1).
# Usage: posterm_shop_test.sh <repository>
set -u
repo=$(cd "$1" && pwd)
work=$(mktemp -d)
# Folders closed to their owner (the cases run by a user) are opened first.
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
pass=0
fail=0
nl='
'

# The launcher's folder, with a stub posterm beside it: logs where it runs
# (and its arguments, when it has any) and exits POSTERM_STATUS.
bin=$work/bin
mkdir -p "$bin"
cp "$repo/scripts/posterm-shop" "$bin/"
cat >"$bin/posterm" <<'EOF'
#!/bin/sh
echo "posterm in $(pwd)${*:+ with $*}" >>"$FAKE_LOG"
exit "${POSTERM_STATUS:-0}"
EOF
chmod +x "$bin/posterm"

# The commands the launcher needs, without luit or posterm.
tools=$work/tools
mkdir -p "$tools"
for tool in sh dirname mkdir mktemp rm cat env; do ln -s "$(command -v "$tool")" "$tools/$tool"; done

# A luit (its converter reads Korean unless LUIT_KOREAN=no; it runs its child
# and exits 0, as Debian's does) and a posterm that must never start.
stubs=$work/stubs
mkdir -p "$stubs"
cat >"$stubs/luit" <<'EOF'
#!/bin/sh
if [ "$3" = -c ]; then
    if [ "${LUIT_KOREAN:-yes}" = yes ]; then printf '\355\214\220'; else cat; fi
    exit 0
fi
echo "luit $*" >>"$FAKE_LOG"
shift 3
"$@"
exit 0
EOF
cat >"$stubs/posterm" <<'EOF'
#!/bin/sh
echo "posterm from PATH" >>"$FAKE_LOG"
EOF
chmod +x "$stubs/luit" "$stubs/posterm"

# The launcher's own lists of the record folders (a test of the terminal
# compares them with its table), and one folder the terminal writes, the
# last of them.
launcher_list() { sed -n "s/^$1=\"\(.*\)\"\$/\1/p" "$repo/scripts/posterm-shop"; }
record_folders=$(launcher_list folders)
only_read=$(launcher_list only_read)
[ -n "$record_folders" ] && [ -n "$only_read" ] || { echo "FAILED: the launcher's folder lists are not found"; exit 1; }
folders=$(printf '%s\n' $record_folders | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
written=$(for f in $record_folders; do case " $only_read " in *" $f "*) ;; *) echo "$f" ;; esac; done | tail -n 1)

# Counts and prints one result: NAME passed when PROBLEMS is empty.
result() {
    if [ -z "$2" ]; then
        pass=$((pass + 1))
        echo "ok: $1"
    else
        fail=$((fail + 1))
        printf 'FAILED: %s\n%s\n' "$1" "$2"
    fi
}

# The cases that need a user whom permissions bind run as nobody when the
# tests run as root (root may write anywhere), otherwise as the user running
# them; user_may_not_write makes a folder one that user cannot write.
nobody=65534
if [ "$(id -u)" -eq 0 ]; then
    as_user=$(command -v setpriv) || { echo "FAILED: setpriv (util-linux) is not installed"; exit 1; }
    chmod 755 "$work"
else
    as_user=""
fi

# user_may_not_write CASE FOLDER...: every folder of the case's folder belongs
# to that user, but the FOLDERs, which it may only read.
user_may_not_write() {
    case_dir=$work/cases/$1
    shift
    if [ -n "$as_user" ]; then
        chmod 755 "$work/cases"
        chown -R "$nobody:$nobody" "$case_dir"
        for folder; do chown 0:0 "$case_dir/$folder"; done
    else
        for folder; do chmod 555 "$case_dir/$folder"; done
    fi
}

# One case: check NAME CONSOLE STATUS LOG ERR [VAR=value...] -- [ARG...]
# runs the launcher in a fresh folder of its own ($case), with its standard
# input a console (CONSOLE yes, through script) or /dev/null, in an
# environment with no locale but the VAR=values (LUIT=no leaves luit off the
# PATH; LAUNCHER= another launcher; AS=user runs it as the user of
# user_may_not_write), and compares its exit status, the stubs' log and its
# standard error; it must print nothing on standard output but for --help.
# @CASE@ and @BIN@ stand for the case's folder and the launcher's.
check() {
    name=$1 console=$2 status=$3 log=$4 err=$5
    shift 5
    case_dir=$work/cases/$name
    mkdir -p "$case_dir"
    : >"$case_dir/.log"
    path=$tools:$stubs
    launcher=$bin/posterm-shop
    vars=""
    runner=""
    while [ "$1" != -- ]; do
        case $1 in
            LUIT=no) path=$tools ;;
            LAUNCHER=*) launcher=${1#LAUNCHER=} ;;
            AS=user)
                if [ -n "$as_user" ]; then
                    runner="$as_user --reuid=$nobody --regid=$nobody --clear-groups"
                    chmod 666 "$case_dir/.log"
                fi
                ;;
            *) vars="$vars $1" ;;
        esac
        shift
    done
    shift
    # shellcheck disable=SC2086
    set -- $runner env -i PATH="$path" FAKE_LOG="$case_dir/.log" $vars "$launcher" "$@"
    if [ "$console" = yes ]; then
        quoted=""
        for word; do quoted="$quoted '$word'"; done
        (cd "$case_dir" && SHELL=/bin/sh script -qec "$quoted 2>.err >.out" /dev/null >/dev/null </dev/null)
    else
        (cd "$case_dir" && "$@" 2>.err >.out </dev/null)
    fi
    got=$?
    problems=""
    [ "$got" -eq "$status" ] || problems="${problems}exit status $got, expected $status$nl"
    for part in log err; do
        have=$(cat "$case_dir/.$part")
        eval "want=\$$part"
        want=$(printf '%s' "$want" | sed -e "s|@CASE@|$case_dir|g" -e "s|@BIN@|$bin|g")
        [ "$have" = "$want" ] || problems="$problems$part:$nl$have${nl}expected:$nl$want$nl"
    done
    if [ "$name" != help ] && [ -s "$case_dir/.out" ]; then
        problems="${problems}standard output:$nl$(cat "$case_dir/.out")$nl"
    fi
    result "$name" "$problems"
}

# Whether the case's folder holds the shop folder DIR with its record folders.
has_shop() {
    have=$(cd "$work/cases/$1/$2" 2>/dev/null && LC_ALL=C ls | tr '\n' ' ')
    result "$1: the record folders" "$([ "$have" = "$folders " ] || echo "the shop folder holds: $have")"
}

# Whether the launcher's probes of the folders are all gone again.
no_probe_left() {
    left=$(find "$work/cases/$1" -name '.posterm-shop-probe.*')
    result "$1: no probe left" "$([ -z "$left" ] || echo "left: $left")"
}

# Whether the case's folder holds nothing the launcher made.
made_nothing() {
    have=$(ls "$work/cases/$1")
    result "$1: nothing made" "$([ -z "$have" ] || echo "made $have")"
}

warning="Korean texts are CP949: install the Debian packages luit and xfonts-encodings to read them on this UTF-8 console."
# What the launcher says when it makes a new shop folder DIR.
hint() { echo "posterm-shop: a new shop folder; to put the shop's own items in: posstock import items.csv $1"; }
# And for a terminal on the real calendar, whose stock file posstock finds so.
real_hint() {
    echo "posterm-shop: a new shop folder; to put the shop's own items in: posstock --real-time import items.csv $1"
}

# ==== The shop folder, and the posterm beside the launcher ====
check default_folder_is_shop_here no 0 "posterm in @CASE@/shop" "$(hint shop)" LANG=C --
has_shop default_folder_is_shop_here shop
no_probe_left default_folder_is_shop_here
check folder_given no 0 "posterm in @CASE@/till" "$(hint till)" LANG=C -- till
has_shop folder_given till
check folder_that_starts_with_a_dash no 0 "posterm in @CASE@/-till" "$(hint "-- -till")" LANG=C -- -- -till
has_shop folder_that_starts_with_a_dash -till
mkdir -p "$work/cases/ready_shop_keeps_its_records/shop/$written"
printf 'receipt' >"$work/cases/ready_shop_keeps_its_records/shop/$written/a-record.txt"
check ready_shop_keeps_its_records no 0 "posterm in @CASE@/shop" "" LANG=C --
have=$(cat "$work/cases/ready_shop_keeps_its_records/shop/$written/a-record.txt")
result "ready_shop_keeps_its_records: the receipt is as it was" "$([ "$have" = receipt ] || echo "it holds: $have")"
check new_folder_the_hint_quotes no 0 "posterm in @CASE@/my shop" "$(hint "'my shop'")" LANG=C -- "my shop"
has_shop new_folder_the_hint_quotes "my shop"
check posterm_status_is_the_status no 7 "posterm in @CASE@/shop" "$(hint shop)" LANG=C POSTERM_STATUS=7 --
mkdir -p "$work/alone"
cp "$repo/scripts/posterm-shop" "$work/alone/"
check none_beside_it_never_one_from_path no 1 "" \
    "posterm-shop: there is no posterm beside it: $work/alone/posterm" LAUNCHER="$work/alone/posterm-shop" LANG=C --

# ==== luit on a UTF-8 console only, and only when it reads Korean ====
check utf8_console_runs_under_luit yes 0 "luit -encoding eucKR -- @BIN@/posterm${nl}posterm in @CASE@/shop" \
    "$(hint shop)" LANG=C.UTF-8 --
check utf8_console_status_is_luits yes 0 "luit -encoding eucKR -- @BIN@/posterm${nl}posterm in @CASE@/shop" \
    "$(hint shop)" LC_CTYPE=en_US.utf8 POSTERM_STATUS=7 --
check utf8_console_luit_without_korean_table yes 0 "posterm in @CASE@/shop" "$(hint shop)$nl$warning" \
    LANG=C.UTF-8 LUIT_KOREAN=no --
check utf8_console_without_luit yes 0 "posterm in @CASE@/shop" "$(hint shop)$nl$warning" LANG=C.UTF-8 LUIT=no --
check other_console_no_luit yes 0 "posterm in @CASE@/shop" "$(hint shop)" LANG=C --
check lc_all_before_lang yes 0 "posterm in @CASE@/shop" "$(hint shop)" LC_ALL=C LANG=C.UTF-8 --
check piped_input_no_luit_no_warning no 0 "posterm in @CASE@/shop" "$(hint shop)" LANG=C.UTF-8 --
# The codeset in any case, with or without its hyphen; another codeset is not
# UTF-8.
n=0
for locale in C.Utf-8 en_US.UTF8 ko_KR.utf-8 C.uTf8; do
    n=$((n + 1))
    check "utf8_spelled_$n" yes 0 "luit -encoding eucKR -- @BIN@/posterm${nl}posterm in @CASE@/shop" \
        "$(hint shop)" LANG="$locale" --
done
check euc_kr_console_no_luit yes 0 "posterm in @CASE@/shop" "$(hint shop)" LANG=ko_KR.EUC-KR --

# ==== The terminal's options, passed on ====
check real_time_passed_on no 0 "posterm in @CASE@/shop with --real-time" "$(real_hint shop)" LANG=C -- --real-time
check real_time_and_folder no 0 "posterm in @CASE@/till with --real-time" "$(real_hint till)" LANG=C -- --real-time till
has_shop real_time_and_folder till
check real_time_under_luit yes 0 \
    "luit -encoding eucKR -- @BIN@/posterm --real-time${nl}posterm in @CASE@/shop with --real-time" "$(real_hint shop)" \
    LANG=C.UTF-8 -- --real-time
check real_time_without_luit yes 0 "posterm in @CASE@/shop with --real-time" "$(real_hint shop)$nl$warning" \
    LANG=C.UTF-8 LUIT=no -- --real-time
check prepare_with_real_time no 0 "" "" LANG=C -- --real-time --prepare till
has_shop prepare_with_real_time till
check real_time_after_the_folder no 2 "" \
    'posterm-shop: unexpected argument "--real-time"; try posterm-shop --help' LANG=C -- till --real-time
made_nothing real_time_after_the_folder
check scanner_passed_on no 0 "posterm in @CASE@/shop with --scanner" "$(hint shop)" LANG=C -- --scanner
check scanner_with_folder no 0 "posterm in @CASE@/till with --scanner" "$(hint till)" LANG=C -- --scanner till
has_shop scanner_with_folder till
check scanner_under_luit yes 0 \
    "luit -encoding eucKR -- @BIN@/posterm --scanner${nl}posterm in @CASE@/shop with --scanner" \
    "$(hint shop)" LANG=C.UTF-8 -- --scanner
check scanner_prepare_starts_nothing no 0 "" "" LANG=C -- --scanner --prepare till
has_shop scanner_prepare_starts_nothing till
check scanner_after_folder no 2 "" 'posterm-shop: unexpected argument "--scanner"; try posterm-shop --help' \
    LANG=C -- till --scanner
made_nothing scanner_after_folder
check real_time_and_scanner no 0 "posterm in @CASE@/till with --real-time --scanner" "$(real_hint till)" LANG=C -- \
    --real-time --scanner till
check scanner_and_real_time_under_luit yes 0 \
    "luit -encoding eucKR -- @BIN@/posterm --scanner --real-time${nl}posterm in @CASE@/shop with --scanner --real-time" \
    "$(real_hint shop)" LANG=C.UTF-8 -- --scanner --real-time

# ==== CDPATH: the folder made, and the posterm beside the launcher ====
mkdir -p "$work/cases/cdpath_shop/elsewhere/till"
check cdpath_shop no 0 "posterm in @CASE@/till" "$(hint till)" LANG=C CDPATH="$work/cases/cdpath_shop/elsewhere" -- till
has_shop cdpath_shop till
have=$(ls -A "$work/cases/cdpath_shop/elsewhere/till")
result "cdpath_shop: the folder on CDPATH is as it was" "$([ -z "$have" ] || echo "it holds: $have")"
# Started by a relative name, with a decoy posterm in a folder of that name
# on CDPATH.
case_dir=$work/cases/cdpath_launcher
mkdir -p "$case_dir/bin" "$case_dir/decoy/bin"
cp "$bin/posterm-shop" "$bin/posterm" "$case_dir/bin/"
printf '#!/bin/sh\necho "decoy posterm" >>"$FAKE_LOG"\n' >"$case_dir/decoy/bin/posterm"
chmod +x "$case_dir/decoy/bin/posterm"
check cdpath_launcher no 0 "posterm in @CASE@/shop" "$(hint shop)" \
    LANG=C CDPATH="$case_dir/decoy" LAUNCHER=bin/posterm-shop --

# ==== --help, refused arguments, a folder that cannot be made ====
check help no 0 "" "" LANG=C -- --help
made_nothing help
result "help: the usage" "$(grep -q '^Usage: posterm-shop ' "$work/cases/help/.out" || echo "no usage line")"
result "help: how a shop runs day to day" \
    "$(grep -q '^  posterm-shop --real-time --scanner ~/shop$' "$work/cases/help/.out" || echo "no day-to-day line")"
check unknown_option no 2 "" 'posterm-shop: unknown option "-x"; try posterm-shop --help' LANG=C -- -x
made_nothing unknown_option
check second_argument no 2 "" 'posterm-shop: unexpected argument "two"; try posterm-shop --help' LANG=C -- one two
made_nothing second_argument
mkdir -p "$work/cases/folder_is_a_file"
: >"$work/cases/folder_is_a_file/till"
check folder_is_a_file no 1 "" 'posterm-shop: cannot create the shop folder "till"' LANG=C -- till
mkdir -p "$work/cases/record_folder_is_a_file/till"
: >"$work/cases/record_folder_is_a_file/till/$written"
check record_folder_is_a_file no 1 "" "posterm-shop: cannot create the shop folder \"till/$written\"" LANG=C -- till
# ==== Record folders the terminal could not write: refused, nothing started ====
for case in record_folder_not_writable shop_folder_not_writable time_folder_read_only; do
    for folder in $record_folders; do mkdir -p "$work/cases/$case/till/$folder"; done
done
user_may_not_write record_folder_not_writable "till/$written"
check record_folder_not_writable no 1 "" \
    "posterm-shop: cannot create files in \"till/$written\": Permission denied" LANG=C AS=user -- till
no_probe_left record_folder_not_writable
user_may_not_write shop_folder_not_writable till
check shop_folder_not_writable no 1 "" \
    'posterm-shop: cannot create files in "till": Permission denied' LANG=C AS=user -- till
# The terminal only reads the time file.
# shellcheck disable=SC2086
user_may_not_write time_folder_read_only $(for f in $only_read; do echo "till/$f"; done)
check time_folder_read_only no 0 "posterm in @CASE@/till" "" LANG=C AS=user -- till
no_probe_left time_folder_read_only

# ==== --prepare: the folders, then no terminal ====
check prepare no 0 "" "" LANG=C -- --prepare till
has_shop prepare till
no_probe_left prepare
check prepare_needs_no_posterm no 0 "" "" LAUNCHER="$work/alone/posterm-shop" LANG=C -- --prepare
has_shop prepare_needs_no_posterm shop
mkdir -p "$work/cases/prepare_not_writable/till"
user_may_not_write prepare_not_writable till
check prepare_not_writable no 1 "" \
    'posterm-shop: cannot create files in "till": Permission denied' LANG=C AS=user -- --prepare till

if [ "$(id -u)" -ne 0 ]; then
    mkdir -p "$work/cases/no_permission/locked"
    chmod 555 "$work/cases/no_permission/locked"
    check no_permission no 1 "" 'posterm-shop: cannot create the shop folder "locked/till"' LANG=C -- locked/till
    chmod 755 "$work/cases/no_permission/locked"
else
    echo "skipped: no_permission (root may write anywhere)"
fi

echo "passed $pass, failed $fail"
[ "$fail" -eq 0 ]
