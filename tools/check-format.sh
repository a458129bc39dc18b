#!/bin/sh
# Checks (or with --fix, applies) the formatting of every C++ file in the tree
# against .clang-format. The two generated tables (the font and the Shift-JIS
# map) are left as their generators write them.
set -eu
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
command -v "$CLANG_FORMAT" >/dev/null 2>&1 || CLANG_FORMAT=clang-format
files=$(git ls-files '*.cpp' '*.h' | grep -v -e '^console/data/font_data\.cpp$' -e '^console/data/sjis_table\.cpp$')
if [ "${1:-}" = --fix ]; then
  # shellcheck disable=SC2086
  "$CLANG_FORMAT" -i $files
else
  # shellcheck disable=SC2086
  "$CLANG_FORMAT" --dry-run -Werror $files
fi
