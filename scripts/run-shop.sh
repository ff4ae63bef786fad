#!/bin/sh
# Starts the terminal inside a shop folder, creating the folder and its eight
# record folders when they are missing (the terminal never creates folders).
# The terminal speaks CP949; on a UTF-8 console it runs under luit so the
# Korean texts read correctly.
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shop=$2
for folder in stock sale saleinfo refund refundinfo settle std time; do
    mkdir -p "$shop/$folder"
done
cd "$shop"

utf8=no
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
    *UTF-8*|*utf8*|*UTF8*|*utf-8*) utf8=yes ;;
esac

# luit without its Korean table (xfonts-encodings) passes bytes unchanged.
luit_reads_korean() {
    command -v luit >/dev/null 2>&1 || return 1
    [ "$(printf '\306\307' | luit -encoding eucKR -c 2>/dev/null)" = "$(printf '\355\214\220')" ]
}

if [ "$utf8" = yes ] && luit_reads_korean; then
    exec luit -encoding eucKR -- "$program"
fi
if [ "$utf8" = yes ]; then
    echo "Korean texts are CP949: install the Debian packages luit and xfonts-encodings to read them on this UTF-8 console." >&2
fi
exec "$program"
