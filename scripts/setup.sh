#!/bin/sh
# Installs the Debian packages that `make run` or `make test` needs when they
# are missing, without ever asking: as root through apt-get -y, otherwise
# through `sudo -n` when that works. A machine that has everything installs
# nothing. When it cannot install, it prints one line naming the missing
# packages and the command that installs them.
#
# Usage: setup.sh run|test
#   run   cmake, g++ and make; luit and xfonts-encodings too on a UTF-8
#         console (the terminal speaks CP949). Exits 0 without luit, since
#         the terminal starts all the same, but not without the build tools.
#   test  everything the tests need; exits non-zero when any of it is missing.
#         ccache too, when it can be installed: it only speeds up rebuilds,
#         so without it the tests run all the same.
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
        xfonts-encodings) [ -d "$root/usr/share/fonts/X11/encodings" ] ;;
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
        *UTF-8*|*utf8*|*UTF8*|*utf-8*) return 0 ;;
    esac
    return 1
}

helps=""
case $mode in
    run)
        wanted=$build_tools
        if utf8_console; then wanted="$wanted luit xfonts-encodings"; fi
        ;;
    test)
        wanted="$build_tools libgtest-dev faketime tmux luit xfonts-encodings"
        helps="ccache"
        ;;
    *)
        echo "usage: setup.sh run|test" >&2
        exit 2
        ;;
esac

# shellcheck disable=SC2086
need=$(missing $wanted)
# shellcheck disable=SC2086
extra=$(missing $helps)
[ -z "$need$extra" ] && exit 0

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

# A speed-up alone is not worth a word when it cannot be installed.
[ "$as" = none ] && [ -z "$need" ] && exit 0

left=$need
if [ "$as" != none ]; then
    # shellcheck disable=SC2086
    echo "setup: installing" $need $extra
    # A failed update (no network, a broken source) may still leave package
    # lists good enough for the install.
    # shellcheck disable=SC2086
    $as env DEBIAN_FRONTEND=noninteractive apt-get $apt_options update
    # shellcheck disable=SC2086
    if [ -n "$need" ] && $as env DEBIAN_FRONTEND=noninteractive apt-get $apt_options install -y --no-install-recommends $need; then
        left=$(missing $need)
    fi
    # The speed-ups in an install of their own, so they never keep the rest out.
    if [ -n "$extra" ]; then
        # shellcheck disable=SC2086
        $as env DEBIAN_FRONTEND=noninteractive apt-get $apt_options install -y --no-install-recommends $extra || true
    fi
fi
[ -z "$left" ] && exit 0

echo "setup: cannot install the Debian packages $left; install them with: ${hint}apt-get install $left" >&2
[ "$mode" = run ] || exit 1
# shellcheck disable=SC2086
[ -z "$(missing $build_tools)" ]
