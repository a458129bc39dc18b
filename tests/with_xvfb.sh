#!/usr/bin/env bash
# Runs a command on a private Xvfb display of two screens, 1920 x 1080 (the
# default) and 1280 x 1024, with the openbox window manager when the first
# argument is --wm, and stops what it started.
#   tests/with_xvfb.sh [--wm] COMMAND ARGS...
# The display is the first free one of NORZA_XVFB_DISPLAYS (default 140-149).
# Exits 77 (a skipped test) when Xvfb, or openbox for --wm, is not installed.
set -uo pipefail

wm=
if [[ "${1:-}" == "--wm" ]]; then
  wm=openbox
  shift
fi
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (tools/install-deps.sh)"; exit 77; }
if [[ -n "$wm" ]] && ! command -v openbox >/dev/null; then
  echo "openbox is not installed (tools/install-deps.sh)"
  exit 77
fi
command -v xdpyinfo >/dev/null || { echo "xdpyinfo is not installed (x11-utils)"; exit 77; }

range=${NORZA_XVFB_DISPLAYS:-140-149}
first=${range%-*}
last=${range#*-}

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT

# Waits up to ten seconds for a condition, checking every 50 ms.
waitFor() {
  local i
  for ((i = 0; i < 200; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# A display is taken while the server named in its lock file lives; the lock
# and socket a killed server left behind are no reason to pass it over (the
# new server clears them).
taken() {
  local pid
  [[ -e /tmp/.X$1-lock ]] || return 1
  pid=$(tr -d ' \n' < "/tmp/.X$1-lock" 2>/dev/null) || return 0
  [[ -z "$pid" ]] || kill -0 "$pid" 2>/dev/null
}

display=
for ((n = first; n <= last; n++)); do
  taken "$n" && continue
  [[ -e /tmp/.X$n-lock || ! -e /tmp/.X11-unix/X$n ]] || continue
  Xvfb ":$n" -screen 0 1920x1080x24 -screen 1 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  # The server that answers must be ours: another run may have taken the
  # same number a moment earlier, and then ours has gone.
  ours() { xdpyinfo -display ":$n" && [[ "$(tr -d ' \n' < "/tmp/.X$n-lock")" == "$xvfb" ]]; }
  if waitFor ours && kill -0 "$xvfb" 2>/dev/null; then
    pids+=("$xvfb")
    display=":$n"
    break
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
done
[[ -n "$display" ]] || { echo "no free X display in $range"; exit 1; }
export DISPLAY=$display

if [[ -n "$wm" ]]; then
  openbox --sm-disable >/dev/null 2>&1 &
  pids=("$!" "${pids[@]}")
  hasWm() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
  waitFor hasWm || { echo "openbox did not start on $display"; exit 1; }
  export NORZA_TEST_WM=$wm
else
  unset NORZA_TEST_WM
fi

"$@"
