#!/usr/bin/env bash
# Installs what norza95 needs on Debian 12, if it is missing. Runs apt-get as
# root, or through sudo.
#
#   tools/install-deps.sh play      to build and play (tools/play.sh)
#   tools/install-deps.sh package   also to build the Debian package
#   tools/install-deps.sh test      also to run every test and the benchmarks (tools/check.sh);
#                                   the set when none is named
set -euo pipefail

play=(g++ cmake ninja-build pkg-config libsdl2-dev zlib1g-dev libx11-dev)
# dpkg-shlibdeps (dpkg-dev) and `file` compute the package's Depends.
package=("${play[@]}" dpkg-dev file)
# libpng, which checks the PNG encoder from outside; Clang with its sanitizer
# and libFuzzer runtime; clang-format and clang-tidy
# for tools/check-format.sh and tools/check-tidy.sh (which reads the compile
# databases with python3); GoogleTest, the desktop entry's validator, the
# key-wait benchmark's peers (brandy, yabasic); Emscripten and Chromium for
# the web page; Xvfb, a window manager and the X extensions for the window
# tests and benchmark; Debian's package checker, the AppStream validator and
# man for the installed tree's and the package's checks; for the Windows build
# (the windows preset): mingw-w64 with POSIX threads, its zlib, GoogleTest's
# sources, Wine to run the tests, NSIS for the installer, xdotool for the
# window test, unzip for the zip's, and a Japanese font for Wine's own dialogs.
test=("${package[@]}" libpng-dev clang libclang-rt-14-dev clang-format-14 clang-tidy-14 python3 libgtest-dev
      desktop-file-utils lintian appstream man-db brandy yabasic
      emscripten node-acorn chromium
      xvfb xauth x11-utils openbox libxtst-dev libxdamage-dev
      g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64 nsis xdotool unzip
      fonts-ipafont-gothic)

case "${1:-test}" in
  play) packages=("${play[@]}") ;;
  package) packages=("${package[@]}") ;;
  test) packages=("${test[@]}") ;;
  *) echo "usage: $0 play|package|test" >&2; exit 2 ;;
esac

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
