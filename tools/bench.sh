#!/usr/bin/env bash
# Builds and runs the benchmarks and prints the machine they ran on: the
# headless figures, the start-up and whole games one process each beside a
# C++ hello world's, the peak memory
# of a 16 MiB key script, the web page's loading time, the window's, the CPU
# of a key wait beside Brandy's and yabasic's (where installed), and the
# Windows window's under Wine where build/windows holds it. The window
# benchmark and the key waits need a display: without $DISPLAY they run under
# xvfb-run, and without any display they are left out; a missing display is
# never a failure.
# NORZA_BENCH_BUILD names another build folder (default: the default preset's);
# NORZA_XVFB_DISPLAYS (FIRST-LAST) is where xvfb-run starts looking for a free
# display number (default: xvfb-run's own, 99).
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
cmake --build "$build" --target norza95 console_bench window_bench hello_bench >/dev/null

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
ram=$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
echo "machine: $(nproc) CPUs, ${cpu:-unknown CPU}, $ram RAM, $(uname -sr)"
if [[ -n "${DISPLAY:-}" ]]; then
  echo "display: $DISPLAY"
  window=("$build/window_bench")
  display=()
elif command -v xvfb-run >/dev/null; then
  xvfb=(xvfb-run)
  if [[ -n "${NORZA_XVFB_DISPLAYS:-}" ]]; then xvfb+=(-n "${NORZA_XVFB_DISPLAYS%%-*}"); fi
  xvfb+=(-a)
  echo "display: none, using Xvfb (${xvfb[*]})"
  window=("${xvfb[@]}" "$build/window_bench")
  display=("${xvfb[@]}")
else
  echo "display: none, and no xvfb-run (Debian's xvfb): the window benchmark and the key waits are left out"
  window=()
fi
if [[ -n "${SDL_VIDEODRIVER:-}" ]]; then echo "SDL_VIDEODRIVER=$SDL_VIDEODRIVER"; fi

echo "== console_bench (headless)"
"$build/console_bench"
echo "== start-up beside a C++ hello world"
tools/startup_time.sh "$build/hello_bench" "$build/norza95"
echo "== whole headless games, one process each, beside a C++ hello world"
tools/game_processes.sh "$build/console_bench" "$build/hello_bench" "$build/norza95"
echo "== the memory of a long key script (headless)"
tools/script_memory.sh "$build/norza95"
# The web page's first picture over a throttled network (Chromium's own
# throttling): built with the web preset where Emscripten is installed.
chromium=${NORZA_CHROMIUM:-/usr/bin/chromium}
if command -v emcc >/dev/null && [[ -x "$chromium" ]]; then
  echo "== web_load (the web page over 10 Mbit/s and 40 ms)"
  cmake --preset web >/dev/null
  cmake --build --preset web --target site >/dev/null
  node bench/web_load.mjs build/web/site || echo "web_load.mjs: exit status $?"
else
  echo "== web_load left out: no emcc or no $chromium"
fi
[[ ${#window[@]} -gt 0 ]] || exit 0
echo "== window_bench (SDL window; its first line names the video and render drivers)"
"${window[@]}" || echo "window_bench: exit status $? (could no window be opened?)"
echo "== key waits beside their peers (CPU seen from outside)"
"${display[@]}" tools/wait_cpu.sh "$build/norza95" || echo "wait_cpu.sh: exit status $?"
# The Windows build's window under Wine, when it is built (the windows preset).
if [[ -x build/windows/norza95.exe ]] && command -v wine >/dev/null; then
  echo "== the Windows window under Wine beside the Linux window (CPU seen from outside)"
  tools/wine_idle_cpu.sh build/windows/norza95.exe "$build/norza95" || echo "wine_idle_cpu.sh: exit status $?"
fi
