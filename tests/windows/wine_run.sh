#!/usr/bin/env bash
# Runs the Windows build's programs under Wine, in a prefix of the build's
# own, for ctest (the cross-compiling emulator of the windows preset):
#
#   wine_run.sh PREFIX --start          a fresh prefix and its settings, one
#                                       wineserver kept up for the whole run
#                                       and an Xvfb screen for the windows
#   wine_run.sh PREFIX --stop           stops that wineserver and screen
#   wine_run.sh PREFIX PROGRAM ARGS...  runs PROGRAM there; its exit code
#
# The prefix: no debug output (WINEDEBUG=-all), no USB or HID device host
# (winebus and wineusb disabled), no crash debugger (a crash ends the
# program at once with its exception's code, instead of a dialog), no
# desktop entries from installers, no Mono or Gecko installers.
# The screen is the first free one of NORZA_WINE_DISPLAYS (default 150-159).
set -uo pipefail

prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
state=$prefix.run
if [[ -f $state/display ]]; then
  export DISPLAY
  DISPLAY=$(cat "$state/display")
else
  unset DISPLAY
fi
unset WAYLAND_DISPLAY

# Waits up to ten seconds for a condition, checking every 50 ms.
waitFor() {
  local i
  for ((i = 0; i < 200; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

taken() {
  local pid
  [[ -e /tmp/.X$1-lock ]] || return 1
  pid=$(tr -d ' \n' < "/tmp/.X$1-lock" 2>/dev/null) || return 0
  [[ -z "$pid" ]] || kill -0 "$pid" 2>/dev/null
}

startScreen() {
  command -v Xvfb >/dev/null && command -v xdpyinfo >/dev/null || return 0
  local range=${NORZA_WINE_DISPLAYS:-150-159} n xvfb
  for ((n = ${range%-*}; n <= ${range#*-}; n++)); do
    taken "$n" && continue
    [[ -e /tmp/.X$n-lock || ! -e /tmp/.X11-unix/X$n ]] || continue
    setsid Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 < /dev/null &
    xvfb=$!
    ours() { xdpyinfo -display ":$n" && [[ "$(tr -d ' \n' < "/tmp/.X$n-lock")" == "$xvfb" ]]; }
    if waitFor ours && kill -0 "$xvfb" 2>/dev/null; then
      echo "$xvfb" > "$state/xvfb"
      echo ":$n" > "$state/display"
      export DISPLAY=:$n
      return 0
    fi
    kill "$xvfb" 2>/dev/null
  done
  echo "no free X display in $range: the window tests will be skipped"
}

stop() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  if [[ -f $state/xvfb ]]; then
    kill "$(cat "$state/xvfb")" 2>/dev/null
  fi
  rm -rf "$state"
}

case "${1:-}" in
  --start)
    [[ -d $state ]] && stop
    rm -rf "$prefix"
    mkdir -p "$state" "$prefix"
    startScreen
    wineserver -p > /dev/null 2>&1 < /dev/null || exit 1
    wine wineboot --init > /dev/null 2>&1 < /dev/null || { echo "wineboot failed"; exit 1; }
    reg() { wine reg add "$@" /f > /dev/null 2>&1 < /dev/null || { echo "reg add $* failed"; exit 1; }; }
    reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d ''
    reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 1
    reg 'HKLM\System\CurrentControlSet\Services\winebus' /v Start /t REG_DWORD /d 4
    reg 'HKLM\System\CurrentControlSet\Services\wineusb' /v Start /t REG_DWORD /d 4
    echo "Wine prefix $prefix ready${DISPLAY:+ (screen $DISPLAY)}"
    exit 0
    ;;
  --stop)
    stop
    exit 0
    ;;
esac

[[ -d $prefix ]] || { echo "no Wine prefix at $prefix: run the whole test set (its first test makes it)"; exit 1; }
exec wine "$@"
