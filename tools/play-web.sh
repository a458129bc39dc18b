#!/usr/bin/env bash
# Installs what is missing, builds the web page (build/web/site) and serves it
# on http://127.0.0.1:PORT/ (8095 unless given) until Ctrl+C: the compressed
# copies to the browsers that take them, each file with an ETag to keep it by.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web --target site
exec node tests/web/server.mjs build/web/site "${1:-8095}"
