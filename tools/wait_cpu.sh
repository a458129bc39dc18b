#!/usr/bin/env bash
# CPU use while a program waits for a key, seen from outside: the game at its
# title menu beside Brandy's and yabasic's key-wait loops (where installed),
# each for SECONDS after a second to start, in RUNS runs; min, median and max
# in % of one core, and the game's median over each peer's as a ratio.
# Needs a display ($DISPLAY).
#
#   tools/wait_cpu.sh NORZA95 [RUNS] [SECONDS]
set -euo pipefail
game=$1
runs=${2:-3}
seconds=${3:-4}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp"

printf 'REPEAT\n  k%% = INKEY(100)\nUNTIL FALSE\n' >"$tmp/inkey100.bas"
printf 'REPEAT\n  k$ = INKEY$(0)\nUNTIL FALSE\n' >"$tmp/inkey0.bas"
printf 'clear screen\ndo\n  k$ = inkey$(1)\nloop\n' >"$tmp/inkey.yab"

# A process and all its descendants.
tree() {
  echo "$1"
  local child
  for child in $(pgrep -P "$1" || true); do tree "$child"; done
}

# Clock ticks spent by a process and its descendants.
ticks() {
  local total=0 pid
  for pid in $(tree "$1"); do
    if [[ -r /proc/$pid/stat ]]; then
      total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat")))
    fi
  done
  echo "$total"
}

# % of one core that the command uses while it waits.
cpu() {
  "$@" >/dev/null 2>&1 </dev/null &
  local pid=$!
  sleep 1
  local t0 t1
  t0=$(ticks "$pid")
  sleep "$seconds"
  t1=$(ticks "$pid")
  if ! kill -0 "$pid" 2>/dev/null; then
    # It ended (or never started): no figure, rather than a false 0 %.
    wait "$pid" 2>/dev/null || true
    echo failed
    return
  fi
  local pids
  pids=$(tree "$pid")
  kill $pids 2>/dev/null || true
  sleep 0.2
  kill -9 $pids 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v d=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f\n", 100 * d / hz / s }'
}

# min median max of the numbers on stdin; runs that failed are left out and
# counted, and a program that never ran gives "failed".
spread() {
  sort -g | awk '$1 == "failed" { ++failed; next } { v[++n] = $1 }
    END { if (n == 0) { print "failed failed failed"; exit }
          printf "%s %s %s%s\n", v[1], v[int((n + 1) / 2)], v[n], failed ? " (" failed " runs failed)" : "" }'
}

measure() {
  local name=$1
  shift
  local values=()
  for ((run = 0; run < runs; ++run)); do values+=("$(cpu "$@")"); done
  printf '%s\n' "${values[@]}" | spread >"$tmp/$name"
}

measure game "$game"
names=(game)
labels=("norza95 at its title menu")
if command -v brandy >/dev/null; then
  measure brandy100 brandy -quit "$tmp/inkey100.bas"
  measure brandy0 brandy -quit "$tmp/inkey0.bas"
  names+=(brandy100 brandy0)
  labels+=("brandy, INKEY(100) loop" "brandy, INKEY\$(0) loop")
fi
if command -v yabasic >/dev/null && command -v script >/dev/null; then
  # yabasic reads keys from a terminal: give it one.
  measure yabasic bash -c "sleep 1000 | TERM=xterm script -qfec 'yabasic $tmp/inkey.yab' /dev/null"
  names+=(yabasic)
  labels+=("yabasic, inkey\$(1) loop (in a terminal)")
fi

read -r _ game_median _ <"$tmp/game"
printf '%-42s %8s %8s %8s %14s\n' "CPU while waiting for a key, % of a core" min median max "game / this"
for i in "${!names[@]}"; do
  read -r lo mid hi note <"$tmp/${names[$i]}"
  ratio=$(awk -v a="$game_median" -v b="$mid" 'BEGIN { if (a + 0 == a && b + 0 == b && b > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-42s %8s %8s %8s %14s %s\n' "${labels[$i]}" "$lo" "$mid" "$hi" "$ratio" "${note:-}"
done
