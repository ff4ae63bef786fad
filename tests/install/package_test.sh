#!/bin/sh
# The Debian package made from a build's install rules (cpack, as `make deb`
# runs it): its name, its control fields, its files with their modes and
# owners, and lintian's verdict (no error). Exits 77 (skipped) where
# dpkg-deb or lintian is missing.
# Usage: package_test.sh <build folder> <version> <posreport built: 1 or 0>
set -u
build=$1
version=$2
report=$3
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
. "$(dirname "$0")/results.sh"

if ! (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack"
    exit 1
fi
deb=$work/out/posterm_${version}_$(dpkg --print-architecture).deb
if [ -f "$deb" ]; then ok "the package's name: ${deb##*/}"; else bad "no $deb: $(ls "$work/out")"; exit 1; fi

# ==== Control fields ====
field() { dpkg-deb -f "$deb" "$1"; }
same() {
    if [ "$(field "$1")" = "$2" ]; then ok "$1: $2"; else bad "$1: $(field "$1"), expected $2"; fi
}
same Package posterm
same Version "$version"
same Architecture "$(dpkg --print-architecture)"
same Section misc
same Priority optional
same Recommends "luit | x11-utils (<< 7.7+6), xfonts-encodings"
# Computed from the binaries: at least the C and C++ libraries.
depends=$(field Depends)
case $depends in
    *"libc6 (>= "*libstdc++6*) ok "Depends from the binaries: $depends" ;;
    *) bad "Depends: $depends" ;;
esac
case $(field Maintainer) in
    ?*" <"*@*">") ok "a Maintainer" ;;
    *) bad "Maintainer: $(field Maintainer)" ;;
esac
description=$(field Description)
summary=${description%%"$nl"*}
long=${description#*"$nl"}
if [ -n "$summary" ] && [ "$long" != "$description" ] && [ -n "$long" ]; then
    ok "a one-line and a long Description"
else
    bad "Description: $description"
fi

# ==== Files: every path under /usr, owned by root, with its mode ====
have=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k3)
want=$({
    for dir in usr usr/bin usr/share usr/share/doc usr/share/doc/posterm usr/share/man usr/share/man/man1; do
        echo "drwxr-xr-x root/root ./$dir/"
    done
    for program in poscheck posterm posterm-shop posstock; do echo "-rwxr-xr-x root/root ./usr/bin/$program"; done
    for doc in README.md changelog.gz copyright; do echo "-rw-r--r-- root/root ./usr/share/doc/posterm/$doc"; done
    for page in poscheck posterm-shop posterm posstock; do echo "-rw-r--r-- root/root ./usr/share/man/man1/$page.1.gz"; done
    if [ "$report" = 1 ]; then
        echo "-rwxr-xr-x root/root ./usr/bin/posreport"
        echo "-rw-r--r-- root/root ./usr/share/man/man1/posreport.1.gz"
    fi
} | LC_ALL=C sort -k3)
if [ "$have" = "$want" ]; then ok "the package's files"; else bad "files:$nl$have${nl}expected:$nl$want"; fi

# The manual pages are gzip-compressed man pages.
dpkg-deb -x "$deb" "$work/tree"
for page in "$work"/tree/usr/share/man/man1/*.1.gz; do
    if gzip -dc "$page" | head -n 1 | grep -q '^\.TH '; then ok "${page##*/} is a compressed page"; else bad "${page##*/}"; fi
done

# ==== lintian: no error ====
# In a TMPDIR of the test's own: lintian leaves a temporary file behind there.
mkdir "$work/tmp"
TMPDIR=$work/tmp lintian --no-tag-display-limit "$deb" >"$work/lintian.out" 2>"$work/lintian.err"
cat "$work/lintian.out"
if grep -q '^E:' "$work/lintian.out"; then bad "lintian reports errors"; else ok "lintian: no error"; fi

finish
