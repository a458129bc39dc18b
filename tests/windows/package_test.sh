#!/usr/bin/env bash
# The Windows packages under Wine: makes them (cpack), checks what the zip
# holds and runs its program; installs the NSIS installer silently, checks
# the installed program, its Start-menu entry and its uninstall entry, runs
# the installed program, uninstalls silently and checks that nothing is left.
#
#   package_test.sh WINE_RUN PREFIX BUILD_FOLDER WORK_FOLDER
set -uo pipefail
wine_run=$1 prefix=$2 build=$3 work=$4
run() { "$wine_run" "$prefix" "$@"; }

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -B "$work" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
name=$(cd "$work" && ls norza95-*-windows-x64.zip | sed 's/\.zip$//')
[[ -n $name && -f $work/$name.exe ]] || { echo "cpack made no zip and installer"; ls "$work"; exit 1; }

# The zip: the program, the licences, the read-me, in a folder of its name.
listing=$(cd "$work" && unzip -Z1 "$name.zip" | sort | tr '\n' ' ')
expected="$name/FONT-LICENSE.txt $name/LICENSE.txt $name/README.txt $name/THIRD-PARTY.txt $name/norza95.exe "
[[ $listing == "$expected" ]] || fail "the zip holds '$listing', expected '$expected'"
(cd "$work" && unzip -q "$name.zip") || fail "the zip does not unpack"
version=$(run "$work/$name/norza95.exe" --version)
[[ $version == "norza95 "* ]] || fail "the zip's program says '$version'"

# The installer, silently: the program where it belongs, a Start-menu entry,
# an uninstaller and its entry.
drive=$prefix/drive_c
installed=$drive/Program\ Files/norza95
menu=$drive/ProgramData/Microsoft/Windows/Start\ Menu/Programs/norza95
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\norza95'
run "$work/$name.exe" /S || fail "the installer failed"
[[ -f $installed/norza95.exe ]] || fail "no norza95.exe in Program Files"
[[ -f $installed/Uninstall.exe ]] || fail "no uninstaller"
[[ -f $menu/norza95.lnk ]] || fail "no Start-menu entry"
run reg query "$uninstallKey" > "$work/uninstall-entry.txt" 2>&1 || fail "no uninstall entry"
grep -q 'DisplayName.*norza95' "$work/uninstall-entry.txt" || fail "the uninstall entry names no norza95"

# The installed program runs: its version, and a short headless game.
version=$(run 'C:\Program Files\norza95\norza95.exe' --version)
[[ $version == "norza95 "* ]] || fail "the installed program says '$version'"
run 'C:\Program Files\norza95\norza95.exe' --headless '--keys={time 10:00:00}2' --dump-text=Z:"${work//\//\\}\\text.txt" ||
  fail "the installed program's headless run failed"
grep -q 'Hit Any Key' "$work/text.txt" 2>/dev/null || fail "the installed program's run left no text dump"

# Uninstalled silently. The uninstaller runs a copy of itself and returns at
# once; the copy removes the folder a moment later.
run 'C:\Program Files\norza95\Uninstall.exe' /S || fail "the uninstaller failed"
for ((i = 0; i < 200; i++)); do
  [[ -e $installed || -e $menu ]] || break
  sleep 0.05
done
[[ -e $installed ]] && fail "Program Files\\norza95 is left: $(ls "$installed")"
[[ -e $menu ]] && fail "the Start-menu folder is left"
run reg query "$uninstallKey" > /dev/null 2>&1 && fail "the uninstall entry is left"
run reg query 'HKLM\Software\norza95' > /dev/null 2>&1 && fail "the installer's own key is left"

[[ $failures -eq 0 ]] && echo "$name: zip and installer as they should be"
exit $((failures > 0))
