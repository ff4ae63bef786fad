#!/bin/sh
# Fails, naming the files, when clang-format (.clang-format) would change any
# C++ source of the tree: `make format` lays them out, and this keeps them so.
# Usage: format_test.sh SOURCE_DIR
set -u
cd "$1" || exit 2
if ! command -v clang-format >/dev/null 2>&1; then
    echo "format_test: clang-format is not installed (scripts/setup.sh check installs it)" >&2
    exit 1
fi
# The files git tracks, as `make format` takes them; outside a checkout,
# every C++ source below the folder.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list() { git ls-files -z '*.cpp' '*.h'; }
else
    list() { find . -name build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
changed=$(list | xargs -0 -r clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$changed" ]; then
    echo "format_test: clang-format would change these files (run make format):" >&2
    printf '  %s\n' $changed >&2
    exit 1
fi
echo "format_test: every C++ source is laid out as .clang-format says"
