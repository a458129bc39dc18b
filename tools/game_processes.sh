#!/usr/bin/env bash
# Whole headless games one process each, as the soak and a user's analysis
# scripts run them: the soak generator's 20 game-shaped scripts of 3,000 keys
# (console_bench --write-scripts), each played by `norza95 --headless
# --keys-file=F --dump-state=FILE`, beside a C++ hello world started as
# often. The mean wall time of one game in ms over RUNS rounds (hyperfine),
# and its ratio to the hello world's start.
#
#   tools/game_processes.sh CONSOLE_BENCH HELLO NORZA95 [RUNS]
set -euo pipefail
bench=$1
hello=$2
game=$3
runs=${4:-20}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp" XDG_STATE_HOME="$tmp"
"$bench" --write-scripts "$tmp"
games=$(cd "$tmp" && ls game-*.keys | sed 's/^game-//; s/\.keys$//' | paste -sd, -)
hyperfine -N --warmup 2 --runs "$runs" --export-json "$tmp/hello.json" "$hello" >/dev/null 2>&1
hyperfine -N --warmup 1 --runs "$runs" --export-json "$tmp/games.json" --parameter-list n "$games" \
  "$game --headless --keys-file=$tmp/game-{n}.keys --dump-state=$tmp/state-{n}.txt" >/dev/null 2>&1
python3 - "$tmp/hello.json" "$tmp/games.json" <<'PY'
import json, statistics, sys
hello = json.load(open(sys.argv[1]))["results"][0]
games = json.load(open(sys.argv[2]))["results"]
means = [g["mean"] for g in games]
mean = statistics.mean(means)
print(f"{'whole games, one process each (hyperfine, ' + str(len(games)) + ' scripts)':60} {'mean':>8} {'min':>8} {'max':>8}  over hello")
print(f"{'a C++ hello world':60} {hello['mean'] * 1e3:8.2f} {hello['min'] * 1e3:8.2f} {hello['max'] * 1e3:8.2f}  {1:5.2f}")
print(f"{'a 3,000-key game: --headless --keys-file --dump-state':60} {mean * 1e3:8.2f} {min(means) * 1e3:8.2f} {max(means) * 1e3:8.2f}  {mean / hello['mean']:5.2f}")
PY
