#!/usr/bin/env bash
# Start-up beside a small program's: a C++ hello world (bench/hello.cpp, built
# as the game is) and the game's --version, --help and a headless run of one
# key, each started RUNS times in the same run. The wall time of one start in
# ms (mean, and min with hyperfine), and each mean over the hello world's.
# Uses hyperfine where installed (it starts them without a shell), else a
# timed loop that starts each in turn, round by round.
#
#   tools/startup_time.sh HELLO NORZA95 [RUNS]
set -euo pipefail
hello=$1
game=$2
runs=${3:-300}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp"
commands=("$hello" "$game --version" "$game --help" "$game --headless --keys=1")

if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 20 --runs "$runs" --export-json "$tmp/times.json" "${commands[@]}" >/dev/null 2>&1
  python3 - "$tmp/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["mean"]
print(f"{'start-up (hyperfine, ' + str(len(results[0]['times'])) + ' starts each)':60} {'mean':>8} {'min':>8}  over hello")
for r in results:
    print(f"{r['command']:60} {r['mean'] * 1e3:8.2f} {r['min'] * 1e3:8.2f}  {r['mean'] / base:5.2f}")
PY
else
  declare -A total
  for command in "${commands[@]}"; do total[$command]=0; done
  for ((i = 0; i < runs; ++i)); do
    for command in "${commands[@]}"; do
      start=$(date +%s%N)
      $command >/dev/null 2>&1
      total[$command]=$((total[$command] + $(date +%s%N) - start))
    done
  done
  base=${total[$hello]}
  printf '%-60s %8s  over hello\n' "start-up (a timed loop, $runs starts each)" mean
  for command in "${commands[@]}"; do
    awk -v t="${total[$command]}" -v n="$runs" -v b="$base" -v c="$command" \
      'BEGIN { printf "%-60s %8.2f  %5.2f\n", c, t / n / 1e6, t / b }'
  done
fi
