#!/bin/sh
# The set-up script's decisions: what it installs for a given set of missing
# packages, as root or not, with or without a working sudo, what it prints
# and how it exits. apt-get, sudo and id are stubs that log their calls; the
# machine is a folder of fake commands and files (SETUP_PATH, SETUP_ROOT).
# Usage: setup_test.sh <repository>
set -u
script=$(cd "$1" && pwd)/scripts/setup.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
stubs=$work/stubs
pass=0
fail=0

all="cmake g++ make libgtest-dev faketime tmux luit xfonts-encodings dpkg-dev lintian groff-base valgrind chromium ccache tzdata clang-format"

# Makes a package's command or file appear on the fake machine $FAKE_ROOT.
cat >"$work/put" <<'EOF'
#!/bin/sh
for package; do
    case $package in
        libgtest-dev) mkdir -p "$FAKE_ROOT/usr/include/gtest" && : >"$FAKE_ROOT/usr/include/gtest/gtest.h" ;;
        xfonts-encodings) mkdir -p "$FAKE_ROOT/usr/share/fonts/X11/encodings" ;;
        tzdata) mkdir -p "$FAKE_ROOT/usr/share/zoneinfo/Europe" && : >"$FAKE_ROOT/usr/share/zoneinfo/Europe/Berlin" ;;
        dpkg-dev) "$0" dpkg-shlibdeps ;;
        groff-base) "$0" groff ;;
        *) mkdir -p "$FAKE_ROOT/bin" && printf '#!/bin/sh\n' >"$FAKE_ROOT/bin/$package" && chmod +x "$FAKE_ROOT/bin/$package" ;;
    esac
done
EOF
chmod +x "$work/put"

mkdir -p "$stubs"
# apt-get: logs its call and prints a transcript on both outputs; exits
# APT_UPDATE / APT_INSTALL (0 by default); an install that succeeds puts the
# packages on the machine unless APT_PUTS=no.
cat >"$stubs/apt-get" <<EOF
#!/bin/sh
echo "apt-get \${DEBIAN_FRONTEND:-interactive} \$*" >>"\$FAKE_LOG"
packages=""
action=""
for word; do
    case \$action\$word in
        update|install) action=\$word ;;
        install-*) ;;
        install*) packages="\$packages \$word" ;;
    esac
done
echo "Reading package lists... \$action"
echo "W: a warning of \$action" >&2
[ "\$action" = update ] && exit "\${APT_UPDATE:-0}"
[ "\${APT_INSTALL:-0}" -eq 0 ] || exit "\$APT_INSTALL"
# shellcheck disable=SC2086
[ "\${APT_PUTS:-yes}" = no ] || "$work/put" \$packages
EOF
# sudo: logs its option and command; runs the command when FAKE_SUDO=yes and
# it was asked not to prompt (-n), fails otherwise.
cat >"$stubs/sudo" <<'EOF'
#!/bin/sh
echo "sudo $1 $2" >>"$FAKE_LOG"
[ "${FAKE_SUDO:-no}" = yes ] && [ "$1" = -n ] || exit 1
shift
exec "$@"
EOF
cat >"$stubs/id" <<'EOF'
#!/bin/sh
[ "$1" = -u ] && echo "$FAKE_UID"
EOF
chmod +x "$stubs/apt-get" "$stubs/sudo" "$stubs/id"

opts="-o Acquire::http::Timeout=20 -o DPkg::Lock::Timeout=60"
update="apt-get noninteractive $opts update"
install="apt-get noninteractive $opts install -y --no-install-recommends"
nl='
'

# One case: check NAME MODE UID SUDO PRESENT STATUS LOG OUT ERR [VAR=value...]
# runs `setup.sh MODE` as user UID (sudo working when SUDO is yes) on a
# machine holding the PRESENT packages, in an environment with no locale but
# the VAR=values, and compares its exit status, the stubs' log (one call a
# line), its standard output and its standard error. @LOG@ in ERR stands for
# apt-get's log file, which must then be kept; without it no log is left.
check() {
    name=$1 mode=$2 uid=$3 sudo=$4 present=$5 status=$6 log=$7 out=$8 err=$9
    shift 9
    case_dir=$work/$name
    mkdir -p "$case_dir/root/bin" "$case_dir/tmp"
    : >"$case_dir/log"
    # shellcheck disable=SC2086
    FAKE_ROOT=$case_dir/root "$work/put" $present
    env -u LC_ALL -u LC_CTYPE -u LANG -u APT_UPDATE -u APT_INSTALL -u APT_PUTS \
        PATH="$stubs:$PATH" SETUP_PATH="$case_dir/root/bin" SETUP_ROOT="$case_dir/root" \
        FAKE_ROOT="$case_dir/root" FAKE_LOG="$case_dir/log" FAKE_UID="$uid" FAKE_SUDO="$sudo" \
        TMPDIR="$case_dir/tmp" \
        "$@" "$script" "$mode" >"$case_dir/out" 2>"$case_dir/err" </dev/null
    got=$?
    problems=""
    kept=$(ls "$case_dir/tmp")
    case $err in
        *@LOG@*)
            [ -n "$kept" ] || problems="${problems}no apt-get log was kept$nl"
            err=$(printf '%s' "$err" | sed "s|@LOG@|$case_dir/tmp/$kept|")
            ;;
        *) [ -z "$kept" ] || problems="${problems}a log was left: $kept$nl" ;;
    esac
    [ "$got" -eq "$status" ] || problems="${problems}exit status $got, expected $status$nl"
    compare() {
        have=$(cat "$case_dir/$1")
        [ "$have" = "$2" ] || problems="$problems$1:$nl$have${nl}expected:$nl$2$nl"
    }
    compare log "$log"
    compare out "$out"
    compare err "$err"
    if [ -z "$problems" ]; then
        pass=$((pass + 1))
        echo "ok: $name"
    else
        fail=$((fail + 1))
        printf 'FAILED: %s\n%s' "$name" "$problems"
    fi
}

# The tools of the package and manual page tests, the time zones of the
# real calendar's, and the layout check's clang-format.
pkg="dpkg-dev lintian groff-base valgrind chromium ccache tzdata clang-format"
# apt-get's transcript of an update and an install, as its log holds them.
said="Reading package lists... update${nl}W: a warning of update${nl}Reading package lists... install${nl}W: a warning of install"

# ==== A ready machine installs nothing and asks no one ====
check ready_for_the_tests test 1000 no "$all" 0 "" "" ""
check ready_to_run_on_a_utf8_console run 1000 no "cmake g++ make luit xfonts-encodings" 0 "" "" "" LANG=C.UTF-8
check running_needs_no_test_tools_nor_luit_off_utf8 run 1000 no "cmake g++ make" 0 "" "" "" \
    LC_ALL=C LANG=C.UTF-8
check ready_for_a_package deb 1000 no "cmake g++ make dpkg-dev" 0 "" "" "" LANG=C.UTF-8
check ready_for_the_quick_loop check 1000 no "cmake g++ make libgtest-dev faketime groff-base ccache tzdata clang-format" 0 "" "" ""

# ==== Installing what is missing, and only that: two lines, apt-get's transcript in a log that goes ====
check root_installs_with_apt_get test 0 no "cmake g++ make luit xfonts-encodings $pkg" 0 \
    "$update$nl$install libgtest-dev faketime tmux" \
    "setup: installing libgtest-dev faketime tmux${nl}setup: installed libgtest-dev faketime tmux" ""
check user_installs_through_sudo test 1000 yes "cmake g++ make libgtest-dev faketime tmux $pkg" 0 \
    "sudo -n true${nl}sudo -n env$nl$update${nl}sudo -n env$nl$install luit xfonts-encodings" \
    "setup: installing luit xfonts-encodings${nl}setup: installed luit xfonts-encodings" ""
check run_on_utf8_installs_build_tools_and_luit run 0 no "make xfonts-encodings" 0 \
    "$update$nl$install cmake g++ luit" "setup: installing cmake g++ luit${nl}setup: installed cmake g++ luit" "" \
    LANG=en_US.utf8
check run_on_utf8_in_any_spelling_installs_luit run 0 no "cmake g++ make xfonts-encodings" 0 \
    "$update$nl$install luit" "setup: installing luit${nl}setup: installed luit" "" LANG=ko_KR.Utf8
check failed_update_still_installs test 0 no "cmake g++ make libgtest-dev faketime luit xfonts-encodings $pkg" 0 \
    "$update$nl$install tmux" "setup: installing tmux${nl}setup: installed tmux" "" APT_UPDATE=100
check tests_get_the_package_and_manual_page_tools test 0 no "cmake g++ make libgtest-dev faketime tmux luit xfonts-encodings" 0 \
    "$update$nl$install $pkg" "setup: installing $pkg${nl}setup: installed $pkg" ""
check tests_get_the_time_zones test 0 no "cmake g++ make libgtest-dev faketime tmux luit xfonts-encodings dpkg-dev lintian groff-base valgrind chromium ccache clang-format" 0 \
    "$update$nl$install tzdata" "setup: installing tzdata${nl}setup: installed tzdata" ""
check package_needs_dpkg_dev_not_luit deb 0 no "cmake g++ make" 0 \
    "$update$nl$install dpkg-dev" "setup: installing dpkg-dev${nl}setup: installed dpkg-dev" "" LANG=C.UTF-8
# The quick loop's tests build with GoogleTest, run the fake clock in fixed
# time zones and render the manual pages; no screen, valgrind, browser or
# package tools.
check quick_loop_gets_what_its_tests_run check 0 no "cmake g++ make tmux luit xfonts-encodings" 0 \
    "$update$nl$install libgtest-dev faketime groff-base ccache tzdata clang-format" \
    "setup: installing libgtest-dev faketime groff-base ccache tzdata clang-format${nl}setup: installed libgtest-dev faketime groff-base ccache tzdata clang-format" \
    "" LANG=C.UTF-8

# ==== Cannot install: one line naming the packages, the command and apt-get's log, shown in full before it ====
check quick_loop_without_sudo_stops check 1000 no "cmake g++ make libgtest-dev groff-base ccache tzdata clang-format" 1 \
    "sudo -n true" "" \
    "setup: cannot install the Debian packages faketime; install them with: sudo apt-get install faketime"
check test_without_sudo_stops test 1000 no "cmake g++ make libgtest-dev luit xfonts-encodings $pkg" 1 \
    "sudo -n true" "" \
    "setup: cannot install the Debian packages faketime tmux; install them with: sudo apt-get install faketime tmux"
check run_without_sudo_goes_on_without_luit run 1000 no "cmake g++ make" 0 \
    "sudo -n true" "" \
    "setup: cannot install the Debian packages luit xfonts-encodings; install them with: sudo apt-get install luit xfonts-encodings" \
    LC_ALL=C.UTF-8
check run_without_build_tools_stops run 1000 no "cmake make" 1 \
    "sudo -n true" "" \
    "setup: cannot install the Debian packages g++; install them with: sudo apt-get install g++"
check failed_install_as_root_stops test 0 no "cmake g++ make libgtest-dev luit xfonts-encodings $pkg" 1 \
    "$update$nl$install faketime tmux" "setup: installing faketime tmux" \
    "$said${nl}setup: cannot install the Debian packages faketime tmux; install them with: apt-get install faketime tmux (apt-get's output: @LOG@)" \
    APT_INSTALL=100
check failed_install_through_sudo_on_utf8_goes_on run 1000 yes "cmake g++ make" 0 \
    "sudo -n true${nl}sudo -n env$nl$update${nl}sudo -n env$nl$install luit xfonts-encodings" \
    "setup: installing luit xfonts-encodings" \
    "$said${nl}setup: cannot install the Debian packages luit xfonts-encodings; install them with: sudo apt-get install luit xfonts-encodings (apt-get's output: @LOG@)" \
    LANG=C.UTF-8 APT_INSTALL=100
check install_that_leaves_a_package_missing_stops test 0 no "cmake g++ make libgtest-dev faketime luit $pkg" 1 \
    "$update$nl$install tmux xfonts-encodings" "setup: installing tmux xfonts-encodings" \
    "$said${nl}setup: cannot install the Debian packages tmux xfonts-encodings; install them with: apt-get install tmux xfonts-encodings (apt-get's output: @LOG@)" \
    APT_PUTS=no

echo "passed $pass, failed $fail"
[ "$fail" -eq 0 ]
