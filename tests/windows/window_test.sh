#!/usr/bin/env bash
# The Windows window under Wine, on the test run's Xvfb screen (no window
# manager): placement, title and client size, the scale lowered to fit, keys
# sent with the focus set explicitly (keypad with NumLock on and off, the
# arrows, --keypad-digits, Ctrl+C's break report), the window's picture
# equal to --screenshot windowed and in full screen (Alt+Enter there and
# back), and a close by Alt+F4 that writes the outputs and exits 0.
#
#   window_test.sh WINE_RUN PREFIX NORZA95.EXE WINDOW_PROBE.EXE WORK_FOLDER
#
# Exits 77 (skipped) without a screen or xdotool.
set -uo pipefail
wine_run=$1 prefix=$2 program=$3 probe=$4 work=$5
[[ -f $prefix.run/display ]] || { echo "no Xvfb screen for the Wine prefix"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is not installed"; exit 77; }
export DISPLAY
DISPLAY=$(cat "$prefix.run/display")
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
expect() {  # expect WHAT ACTUAL EXPECTED
  [[ "$2" == "$3" ]] || fail "$1: '$2', expected '$3'"
}

run() { "$wine_run" "$prefix" "$@"; }

# A window run keeps its game in the user's local application data; each
# run here starts without one, so that none says a game is kept.
kept=$prefix/drive_c/users/$(id -un)/AppData/Local/norza95

# Starts the program with these options; its exit code goes to $name.rc.
start() {
  local name=$1
  shift
  rm -rf "$kept"
  (run "$program" --clock=10:00:00 --dump-text=$name.txt --record=$name.keys --screenshot=$name.png "$@" \
     2> $name.err; echo $? > $name.rc) &
  window=$(timeout 20 xdotool search --sync --limit 1 --name '^norza95$' 2>/dev/null | head -n 1)
  [[ -n $window ]] || { fail "$name: no window appeared"; return 1; }
  # Without a window manager the focus follows the pointer: set it.
  xdotool windowfocus --sync "$window" 2>/dev/null
  return 0
}

# Waits (10 s at most) for the program to end; Wine takes about 2 s after
# the window closes.
finish() {
  local name=$1 i
  for ((i = 0; i < 200; i++)); do
    [[ -s $name.rc ]] && break
    sleep 0.05
  done
  [[ -s $name.rc ]] || { fail "$name: the program did not end"; return 1; }
  expect "$name: exit code" "$(cat $name.rc)" 0
}

keys() { xdotool key --delay 60 --window "$window" "$@"; sleep 0.5; }

# Reads the window's corner, client size and title into x y cw ch title,
# waiting (5 s at most) for the client size to become the one expected.
placement() {
  local want=$1 i
  for ((i = 0; i < 25; i++)); do
    read -r x y cw ch title < <(run "$probe" find)
    [[ "$cw x $ch" == "$want" ]] && return 0
    sleep 0.2
  done
  return 0
}

# The keys a run read, from its record, without the waits between them
# (real time in a window).
keysRead() { tr -d '\n' < "$1.keys" | sed -E 's/\{wait [0-9]+\}//g'; }

# A run at the menu with the keypad as it comes: NumLock on gives digits,
# off the cursor codes, like the arrows; its picture windowed and in full
# screen.
if start menu --scale=2; then
  placement "1280 x 768"
  expect "menu: window corner" "$x $y" "0 0"
  expect "menu: client area" "$cw x $ch" "1280 x 768"
  expect "menu: title" "$title" "norza95"
  # xdotool turns NumLock on for a keypad digit and leaves it so; Num_Lock
  # turns it off again.
  keys KP_7 Num_Lock KP_Home Home KP_Up Up Num_Lock KP_3 3
  run "$probe" capture windowed.png || fail "menu: capture"
  keys alt+Return
  placement "1920 x 1080"
  expect "menu: full screen client area" "$cw x $ch" "1920 x 1080"
  run "$probe" capture fullscreen.png || fail "menu: capture in full screen"
  keys alt+Return
  placement "1280 x 768"
  expect "menu: client area back from full screen" "$cw x $ch" "1280 x 768"
  keys alt+F4
  finish menu
  expect "menu: keys read" "$(keysRead menu)" '{time 10:00:00}7{key 11}{key 11}{key 30}{key 30}33{close 1}'
  run "$probe" compare windowed.png menu.png || fail "menu: the window's picture is not the screenshot"
  run "$probe" compare fullscreen.png menu.png || fail "menu: the full screen's picture is not the screenshot"
  grep -q 'Hit 1 - 2 Key' menu.txt || fail "menu: the text dump lacks the menu"
  [[ -s menu.err ]] && fail "menu: stderr: $(cat menu.err)"
fi

# --keypad-digits: the keypad gives digits with NumLock off too, the arrows
# and the navigation block still their codes. A scale too large for the
# screen is lowered, with a word why. Ctrl+C is the break: its report, then
# any key ends the run.
if start digits --keypad-digits --scale=9; then
  placement "1280 x 768"
  expect "digits: client area of the lowered scale" "$cw x $ch" "1280 x 768"
  keys KP_Home Home KP_Prior Prior ctrl+c
  sleep 0.5
  keys space
  finish digits
  expect "digits: keys read" "$(keysRead digits)" '{time 10:00:00}7{key 11}9{key 19}{ctrl-c 1}{space}'
  grep -q '中断しました' digits.txt || fail "digits: no break report in the text dump"
  expect "digits: stderr" "$(cat digits.err)" \
    "norza95: --scale=9 does not fit the 1920 x 1080 desktop; using --scale=2"
fi

[[ $failures -eq 0 ]] && echo "the window behaves"
exit $((failures > 0))
