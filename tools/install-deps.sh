#!/usr/bin/env bash
# Installs what building and testing norza95 needs on Debian 12, if it is
# missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(g++ clang libclang-rt-14-dev cmake ninja-build pkg-config libsdl2-dev libpng-dev libgtest-dev
          desktop-file-utils dpkg-dev brandy yabasic
          emscripten node-acorn chromium
          libx11-dev xvfb xauth x11-utils openbox libxtst-dev libxdamage-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
