#!/bin/sh
# Installs the Debian packages that `make run`, `make check`, `make test` or
# `make deb` needs when they are missing, without ever asking: as root through apt-get
# -y, otherwise through `sudo -n` when that works. A machine that has
# everything installs nothing and prints nothing. An install prints one line
# naming the packages and one when it is done; apt-get's transcript goes to a
# log file, shown in full only when the install fails. When it cannot
# install, it prints one line naming the missing packages, the command that
# installs them and the log, if any.
#
# What each mode needs:
#   make run    cmake, g++, make; luit and xfonts-encodings when the console
#               is UTF-8
#   make check  cmake, g++, make, libgtest-dev, faketime, groff-base, ccache,
#               tzdata, clang-format (what the quick loop's tests run)
#   make test   cmake, g++, make, libgtest-dev, faketime, tmux, luit,
#               xfonts-encodings, dpkg-dev, lintian, groff-base, valgrind,
#               chromium, ccache (only to speed up rebuilds), tzdata (the
#               real calendar's tests run in fixed time zones), clang-format
#               (the check that the sources are laid out as .clang-format says)
#   make deb    cmake, g++, make, dpkg-dev
# `make run`, `make check`, `make test` and `make deb` run it first, and so
# does CI (.ci/run runs `setup.sh test`, then `make test`). `make fuzz` is the
# one exception: it installs clang itself (fuzz/run.sh).
#
# As another user than root it goes through sudo only when sudo needs no
# password. It runs `apt-get update` first, with a network time-out of 20 s;
# a failed update still tries the install, and both wait up to 60 s for
# another apt-get to finish. When it cannot install, `make run` still starts
# the terminal without luit (its Korean texts unreadable on a UTF-8 console)
# but stops without a build tool, and `make check` and `make test` stop
# before building.
#
# Usage: setup.sh run|check|test|deb
#   run   cmake, g++ and make; luit and xfonts-encodings too on a UTF-8
#         console (the terminal speaks CP949). Exits 0 without luit, since
#         the terminal starts all the same, but not without the build tools.
#   check what the quick loop's tests need; exits non-zero when any of it is
#         missing.
#   test  everything the tests need (chromium for the report page's browser
#         test); exits non-zero when any of it is missing.
#   deb   the build tools and dpkg-dev, which computes the package's
#         dependencies.
#
# apt-get, sudo and id are taken from PATH. What is looked at can be moved,
# so a test can play a machine: SETUP_PATH is where commands are looked for
# (PATH by default), SETUP_ROOT a folder that stands for / in file checks.
set -u

mode=${1:-}
search=${SETUP_PATH:-$PATH}
root=${SETUP_ROOT:-}
build_tools="cmake g++ make"
apt_options="-o Acquire::http::Timeout=20 -o DPkg::Lock::Timeout=60"

# Whether the package's part that the build or the tests use is there.
have() {
    case $1 in
        libgtest-dev) [ -f "$root/usr/include/gtest/gtest.h" ] ;;
        dpkg-dev) (PATH=$search; command -v dpkg-shlibdeps >/dev/null 2>&1) ;;
        groff-base) (PATH=$search; command -v groff >/dev/null 2>&1) ;;
        xfonts-encodings) [ -d "$root/usr/share/fonts/X11/encodings" ] ;;
        tzdata) [ -f "$root/usr/share/zoneinfo/Europe/Berlin" ] ;;
        *) (PATH=$search; command -v "$1" >/dev/null 2>&1) ;;
    esac
}

# The packages of the list that are not there, space-separated.
missing() {
    out=""
    for package in "$@"; do
        have "$package" || out="${out:+$out }$package"
    done
    printf '%s' "$out"
}

utf8_console() {
    case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
        # The codeset in any spelling, as posterm-shop reads it.
        *[Uu][Tt][Ff]-8*|*[Uu][Tt][Ff]8*) return 0 ;;
    esac
    return 1
}

case $mode in
    run)
        wanted=$build_tools
        if utf8_console; then wanted="$wanted luit xfonts-encodings"; fi
        ;;
    check) wanted="$build_tools libgtest-dev faketime groff-base ccache tzdata clang-format" ;;
    test) wanted="$build_tools libgtest-dev faketime tmux luit xfonts-encodings dpkg-dev lintian groff-base valgrind chromium ccache tzdata clang-format" ;;
    deb) wanted="$build_tools dpkg-dev" ;;
    *)
        echo "usage: setup.sh run|check|test|deb" >&2
        exit 2
        ;;
esac

# shellcheck disable=SC2086
need=$(missing $wanted)
[ -z "$need" ] && exit 0

# Who installs: root itself, or sudo when it needs no password.
if [ "$(id -u)" -eq 0 ]; then
    as=""
    hint=""
elif sudo -n true >/dev/null 2>&1; then
    as="sudo -n"
    hint="sudo "
else
    as=none
    hint="sudo "
fi

left=$need
log=""
if [ "$as" != none ]; then
    echo "setup: installing $need"
    log=$(mktemp "${TMPDIR:-/tmp}/posterm-setup.XXXXXX") || log=/dev/null
    # A failed update (no network, a broken source) may still leave package
    # lists good enough for the install.
    # shellcheck disable=SC2086
    $as env DEBIAN_FRONTEND=noninteractive apt-get $apt_options update >>"$log" 2>&1 </dev/null
    # shellcheck disable=SC2086
    if $as env DEBIAN_FRONTEND=noninteractive apt-get $apt_options install -y --no-install-recommends $need \
        >>"$log" 2>&1 </dev/null; then
        left=$(missing $need)
    fi
    if [ -z "$left" ]; then
        [ "$log" = /dev/null ] || rm -f "$log"
        echo "setup: installed $need"
        exit 0
    fi
    cat "$log" >&2
fi

echo "setup: cannot install the Debian packages $left; install them with: ${hint}apt-get install $left${log:+ (apt-get's output: $log)}" >&2
[ "$mode" = run ] || exit 1
# shellcheck disable=SC2086
[ -z "$(missing $build_tools)" ]
