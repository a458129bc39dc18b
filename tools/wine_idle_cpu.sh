#!/usr/bin/env bash
# CPU use of the Windows build's window waiting at its title menu under
# Wine, seen from outside, beside the Linux window's at the same menu: the
# program's own share, wineserver's while it runs and wineserver's without
# it, each for SECONDS after a few seconds to start, in RUNS runs; min,
# median and max in % of one core; and the program's share with what it
# added to wineserver over the baseline of its run, and that sum's median
# over the Linux window's. Uses a Wine prefix of its own (made fresh, then
# removed) and an Xvfb screen of its own (tests/windows/wine_run.sh).
#
#   tools/wine_idle_cpu.sh NORZA95.EXE NORZA95 [RUNS] [SECONDS]
set -euo pipefail
exe=$(realpath "$1")
linux=$2
runs=${3:-3}
seconds=${4:-10}
cd "$(dirname "$0")/.."
wine_run=$PWD/tests/windows/wine_run.sh
tmp=$(mktemp -d)
prefix=$tmp/wine
cleanup() {
  "$wine_run" "$prefix" --stop >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
NORZA_WINE_DISPLAYS=${NORZA_WINE_DISPLAYS:-160-169} "$wine_run" "$prefix" --start >/dev/null

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
percent() { awk -v d="$1" -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f\n", 100 * d / hz / s }'; }
spread() { sort -g | awk '{ v[++n] = $1 } END { printf "%s %s %s\n", v[1], v[int((n + 1) / 2)], v[n] }'; }

# This prefix's wineserver: the one started with its WINEPREFIX.
server=
for pid in $(pgrep wineserver); do
  tr '\0' '\n' 2>/dev/null < "/proc/$pid/environ" | grep -qx "WINEPREFIX=$prefix" && server=$pid
done
[[ -n $server ]] || { echo "no wineserver for $prefix"; exit 1; }
export DISPLAY
DISPLAY=$(cat "$prefix.run/display")
program=() wineserver=() baseline=() added=()
for ((run = 0; run < runs; ++run)); do
  # wineserver with no program of ours: Wine's own services keep it busy too.
  s0=$(ticks "$server")
  sleep "$seconds"
  s1=$(ticks "$server")
  baseline+=("$(percent $((s1 - s0)))")

  (cd "$tmp" && "$wine_run" "$prefix" "$exe" --scale=1 >/dev/null 2>&1 </dev/null &) 2>/dev/null
  pid=
  for ((i = 0; i < 100; i++)); do
    sleep 0.1
    # This prefix's program, not another run's.
    for candidate in $(ps -eo pid,comm | awk '$2 == "norza95.exe" { print $1 }'); do
      tr '\0' '\n' 2>/dev/null < "/proc/$candidate/environ" | grep -qx "WINEPREFIX=$prefix" && pid=$candidate
    done
    [[ -n $pid ]] && break
  done
  [[ -n $pid ]] || { echo "norza95.exe did not start"; exit 1; }
  sleep 3
  p0=$(ticks "$pid") s0=$(ticks "$server")
  sleep "$seconds"
  p1=$(ticks "$pid") s1=$(ticks "$server")
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  program+=("$(percent $((p1 - p0)))")
  wineserver+=("$(percent $((s1 - s0)))")
  # What the program costs in all: its own share and what it added to
  # wineserver's, over the baseline of the same run.
  added+=("$(awk -v p="${program[-1]}" -v s="${wineserver[-1]}" -v b="${baseline[-1]}" 'BEGIN { printf "%.2f\n", p + s - b }')")
done

# The Linux window at the same menu, measured the same way.
linuxFigures=()
for ((run = 0; run < runs; ++run)); do
  "$linux" --scale=1 >/dev/null 2>&1 </dev/null &
  pid=$!
  sleep 1
  t0=$(ticks "$pid")
  sleep "$seconds"
  t1=$(ticks "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  linuxFigures+=("$(percent $((t1 - t0)))")
done

printf '%-44s %8s %8s %8s\n' "CPU at the title menu, % of a core" min median max
printf '%-44s %8s %8s %8s\n' "Linux window (SDL)" $(printf '%s\n' "${linuxFigures[@]}" | spread)
printf '%-44s %8s %8s %8s\n' "Windows window under Wine: the program" $(printf '%s\n' "${program[@]}" | spread)
printf '%-44s %8s %8s %8s\n' "Windows window under Wine: wineserver" $(printf '%s\n' "${wineserver[@]}" | spread)
printf '%-44s %8s %8s %8s\n' "wineserver without the program" $(printf '%s\n' "${baseline[@]}" | spread)
printf '%-44s %8s %8s %8s\n' "the program and what it adds to wineserver" $(printf '%s\n' "${added[@]}" | spread)
read -r _ linuxMedian _ < <(printf '%s\n' "${linuxFigures[@]}" | spread)
read -r _ addedMedian _ < <(printf '%s\n' "${added[@]}" | spread)
awk -v a="$addedMedian" -v l="$linuxMedian" 'BEGIN {
  if (l > 0) printf "%-44s %8.1f\n", "its median over the Linux window'"'"'s", a / l }'
