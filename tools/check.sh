#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: with GCC, with
# Clang, under AddressSanitizer and UndefinedBehaviorSanitizer, and each
# libFuzzer target for a few seconds over its corpus; then the web page, in
# headless chromium against the default build's screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
for preset in default clang asan fuzz web; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
