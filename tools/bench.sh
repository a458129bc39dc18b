#!/usr/bin/env bash
# Builds and runs the benchmarks and prints the machine they ran on. The window
# benchmark needs a display: without $DISPLAY it runs under xvfb-run, and
# without any display it is left out; a missing display is never a failure.
# NORZA_BENCH_BUILD names another build folder (default: the default preset's).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test

build=${NORZA_BENCH_BUILD:-}
if [[ -z "$build" ]]; then
  build=build/default
  cmake --preset default >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target console_bench window_bench >/dev/null

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
ram=$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
echo "machine: $(nproc) CPUs, ${cpu:-unknown CPU}, $ram RAM, $(uname -sr)"
if [[ -n "${DISPLAY:-}" ]]; then
  echo "display: $DISPLAY"
  window=("$build/window_bench")
elif command -v xvfb-run >/dev/null; then
  echo "display: none, using Xvfb (xvfb-run -a)"
  window=(xvfb-run -a "$build/window_bench")
else
  echo "display: none, and no xvfb-run (Debian's xvfb): the window benchmark is left out"
  window=()
fi
if [[ -n "${SDL_VIDEODRIVER:-}" ]]; then echo "SDL_VIDEODRIVER=$SDL_VIDEODRIVER"; fi

echo "== console_bench (headless)"
"$build/console_bench"
[[ ${#window[@]} -gt 0 ]] || exit 0
echo "== window_bench (SDL window; its first line names the video and render drivers)"
"${window[@]}" || echo "window_bench: exit status $? (could no window be opened?)"
