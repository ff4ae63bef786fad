#!/bin/sh
# The installed tree: `cmake --install` of a build into a DESTDIR with the
# prefix /usr, and into a user's own prefix without DESTDIR, twice each. The
# tree must hold exactly the installed files with their modes, nothing
# outside the prefix; the installed posterm runs, and the installed
# posterm-shop makes a shop folder and takes a scripted sale there.
# Usage: install_test.sh <build folder> <version> <posreport built: 1 or 0>
set -u
build=$1
version=$2
report=$3
. "$(dirname "$0")/results.sh"

# The tree under a prefix, one "mode type path" a line.
expected_under() {
    p=$1
    echo "755 d $p/bin"
    echo "755 f $p/bin/poscheck"
    echo "755 f $p/bin/posterm"
    echo "755 f $p/bin/posterm-shop"
    echo "755 f $p/bin/posstock"
    [ "$report" = 1 ] && echo "755 f $p/bin/posreport"
    echo "755 d $p/share"
    echo "755 d $p/share/doc"
    echo "755 d $p/share/doc/posterm"
    echo "644 f $p/share/doc/posterm/README.md"
    echo "644 f $p/share/doc/posterm/changelog.gz"
    echo "644 f $p/share/doc/posterm/copyright"
    echo "755 d $p/share/man"
    echo "755 d $p/share/man/man1"
    echo "644 f $p/share/man/man1/poscheck.1.gz"
    echo "644 f $p/share/man/man1/posterm-shop.1.gz"
    echo "644 f $p/share/man/man1/posterm.1.gz"
    echo "644 f $p/share/man/man1/posstock.1.gz"
    [ "$report" = 1 ] && echo "644 f $p/share/man/man1/posreport.1.gz"
}

# tree_is NAME ROOT PREFIX [DESTDIR]: installs twice, then compares the tree
# under ROOT (the folders above the prefix included).
tree_is() {
    name=$1 root=$2 prefix=$3 destdir=${4:-}
    for round in 1 2; do
        if ! DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
            bad "$name: install $round failed"
            cat "$work/install.log"
            return
        fi
    done
    have=$(cd "$root" && find . -mindepth 1 -printf '%m %y %P\n' | LC_ALL=C sort -k3)
    want=$({
        above=""
        rest=${prefix#"${root#"$destdir"}"}
        for part in $(echo "$rest" | tr '/' ' '); do
            above="${above:+$above/}$part"
            echo "755 d $above"
        done
        expected_under "${rest#/}"
    } | LC_ALL=C sort -k3)
    if [ "$have" = "$want" ]; then ok "$name"; else bad "$name:$nl$have${nl}expected:$nl$want"; fi
}

# ==== Into a DESTDIR as a package would, and into a user's own prefix ====
tree_is destdir_tree "$work/dest" /usr "$work/dest"
home=$work/home
mkdir -p "$home"
tree_is user_prefix_tree "$home" "$home/.local"

bin=$work/dest/usr/bin

# ==== The installed programs run ====
got=$("$bin/posterm" --version 2>&1)
if [ "$got" = "posterm $version" ]; then ok "installed posterm --version"; else bad "posterm --version: $got"; fi
got=$("$bin/posstock" --version 2>&1)
if [ "$got" = "posstock $version" ]; then ok "installed posstock --version"; else bad "posstock --version: $got"; fi

# A sale typed into the installed launcher: power on, scan 001, pay 1000, back,
# end of input. Not a console and not UTF-8, so no luit.
shop="$work/a shop"
printf '1\n1\n001\n3\n1000\n1\n' | env LANG=C LC_ALL=C "$bin/posterm-shop" "$shop" >"$work/day.out" 2>"$work/day.err"
status=$?
if [ "$status" -eq 0 ]; then ok "the scripted sale ends with 0"; else bad "the scripted sale ended with $status"; fi
folders=$(cd "$shop" && LC_ALL=C ls | tr '\n' ' ')
if [ "$folders" = "refund refundinfo sale saleinfo settle std stock time " ]; then
    ok "posterm-shop made the eight record folders"
else
    bad "the shop folder holds: $folders"
fi
receipts=$(cd "$shop/sale" && ls)
case $receipts in
    sale_2017092700[0-9][0-9].txt) ok "the sale's receipt: $receipts" ;;
    *) bad "receipts: $receipts"; cat "$work/day.err" ;;
esac
# The installed posstock reads the sold stock back (its CP949 through iconv).
listed=$("$bin/posstock" list "$shop" 2>&1 | tr -s ' ' | sed -n 2p)
if [ "$listed" = "fruit 001 100 99" ]; then ok "posstock lists the sold stock"; else bad "posstock list: $listed"; fi

finish
