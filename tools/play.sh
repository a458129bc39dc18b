#!/usr/bin/env bash
# Installs what is missing, builds norza95 and starts it; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target norza95
exec build/default/norza95 "$@"
