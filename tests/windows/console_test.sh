#!/usr/bin/env bash
# norza95.exe, a program of the window subsystem, started from a console
# (Wine's cmd on a terminal, which `script` gives it): with no streams of
# its own it takes the console's, and --version and an option error show
# there.
#
#   console_test.sh WINE_RUN PREFIX NORZA95.EXE
set -uo pipefail
wine_run=$1 prefix=$2 program=$3
command -v script >/dev/null || { echo "script (util-linux) is not installed"; exit 77; }
windows_path="Z:${program//\//\\}"
# What the console shows, without the terminal's control sequences (its
# console draws a space as a move of the cursor to the right).
shown() {
  script -qc "'$wine_run' '$prefix' cmd /c '$windows_path' $*" /dev/null < /dev/null |
    sed -E 's/\x1b\[1?C/ /g; s/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r'
}
failures=0
out=$(shown --version)
grep -qx 'norza95 [0-9.]*' <<< "$out" || { echo "FAILED: --version in a console showed: $out"; failures=1; }
out=$(shown --scale=99)
grep -q "norza95: --scale wants a whole number from 1 to 16, not '99'" <<< "$out" ||
  { echo "FAILED: an option error in a console showed: $out"; failures=1; }
[[ $failures -eq 0 ]] && echo "the console shows the program's lines"
exit $failures
