#!/usr/bin/env bash
# Installs what building needs if it is missing, builds norza95 (an optimised
# build without the tests, in build/play) and starts it; arguments go to the
# game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh play
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/play
exec build/play/norza95 "$@"
