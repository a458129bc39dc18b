#!/usr/bin/env bash
# Checks a built norza95 Debian package: its fields and files, a stripped
# binary, the packaged program's --version and the pinned games replayed by it,
# and an install into a scratch root and its removal. Ends with
# "N passed, N failed" and exits 1 when a check failed.
#
#   tools/check-package.sh [FILE.deb]     (default: the one in build/release)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=$(dpkg --print-architecture)
if [[ $# -gt 0 ]]; then
  deb=$1
else
  debs=("$root"/build/release/norza95_*_"$arch".deb)
  deb=${debs[-1]}
fi
passed=0 failed=0
check() {  # check NAME COMMAND...: one check, passed when COMMAND succeeds
  local name=$1; shift
  if "$@"; then
    passed=$((passed + 1)); echo "ok      $name"
  else
    failed=$((failed + 1)); echo "FAILED  $name"
  fi
}

if [[ ! -f $deb ]]; then
  echo "FAILED  no package: $deb (cmake --workflow --preset package)"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "package: $deb ($(stat -c %s "$deb") bytes)"
work=$(mktemp -d "${TMPDIR:-/tmp}/norza95-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

info=$(dpkg-deb -f "$deb")
field() { sed -n "s/^$1: //p" <<< "$info"; }
has_field() { [[ $(field "$1") =~ $2 ]] || { echo "  $1: '$(field "$1")' does not match /$2/"; return 1; }; }
version=$(sed -n 's/^project(norza95 VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
check "Package: norza95" has_field Package '^norza95$'
check "Version: $version" has_field Version "^${version//./\\.}$"
check "Architecture: $arch" has_field Architecture "^$arch$"
check "Section: games" has_field Section '^games$'
check "Maintainer" has_field Maintainer '<.+@.+>'
for lib in libc6 libstdc\\+\\+6 libsdl2-2\\.0-0 libpng16-16; do
  check "Depends on ${lib//\\/}" has_field Depends "(^|, )$lib( |,|$)"
done
long_description() { [[ $(sed -n '/^Description:/,$p' <<< "$info" | grep -c '^ ') -ge 3 ]]; }
check "Description: a summary and a long description" long_description

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' > "$work/files"
listed() {
  local missing=0
  for f in "$@"; do grep -qx "$f" "$work/files" || { echo "  missing: $f"; missing=1; }; done
  return $missing
}
check "files: program, window module, desktop entry, icons" listed /usr/bin/norza95 /usr/lib/norza95/norza95-window.so \
  /usr/share/applications/norza95.desktop /usr/share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/norza95.png
check "files: copyright and the font's notice" listed /usr/share/doc/norza95/copyright \
  /usr/share/doc/norza95/FONT-LICENSE.txt
only_usr() {
  local stray
  stray=$(grep -v -e '^/$' -e '^/usr/$' -e '^/usr/bin/' -e '^/usr/lib/$' -e '^/usr/lib/norza95/' -e '^/usr/share/$' \
    -e '^/usr/share/\(applications\|icons\|doc\)/' "$work/files")
  [[ -z $stray ]] || { echo "  unexpected: $stray"; return 1; }
}
check "files: nothing but /usr/bin, /usr/lib/norza95 and /usr/share" only_usr

dpkg-deb -x "$deb" "$work/x"
bin=$work/x/usr/bin/norza95
stripped() { file -b "$1" | grep -q ', stripped' || { echo "  $(file -b "$1")"; return 1; }; }
check "the program is stripped" stripped "$bin"
check "the window module is stripped" stripped "$work/x/usr/lib/norza95/norza95-window.so"
copyright() {
  grep -q '^License: Expat' "$work/x/usr/share/doc/norza95/copyright" &&
    grep -q 'Shinonome' "$work/x/usr/share/doc/norza95/copyright"
}
check "copyright: our code (MIT) and the font" copyright
if command -v desktop-file-validate >/dev/null; then
  check "desktop entry valid" desktop-file-validate "$work/x/usr/share/applications/norza95.desktop"
fi
check "norza95 --version" bash -c '[[ $("$1" --version) == "norza95 $2" ]]' _ "$bin" "$version"
# The packaged (Release, stripped) program plays every pinned game as the
# tested builds do.
replay() {
  local keys=$1 game out bad=0
  game=$(basename "$keys" .keys)
  out=$work/replay-$game
  "$bin" --headless --keys-file="$keys" --dump-state="$out.json" --dump-text="$out.text" ||
    { echo "  $game: exit status $?"; return 1; }
  cmp -s "$out.json" "${keys%.keys}.state.json" || { echo "  $game: state dump differs"; bad=1; }
  cmp -s "$out.text" "${keys%.keys}.text" || { echo "  $game: text dump differs"; bad=1; }
  return $bad
}
replay_all() {
  local bad=0 keys
  for keys in "$root"/tests/corpus/*.keys; do replay "$keys" || bad=1; done
  return $bad
}
check "headless: the pinned games replayed by the packaged program" replay_all

# dpkg into a scratch root of its own (no maintainer scripts, dependencies
# not looked at): installs the files and removes every one of them again.
scratch_install() {
  local r=$work/root
  mkdir -p "$r/var/lib/dpkg/updates" "$r/var/lib/dpkg/info"
  touch "$r/var/lib/dpkg/status"
  local opts=(--root="$r" --force-not-root --force-depends --force-script-chrootless --log=/dev/null)
  # dpkg looks for ldconfig and start-stop-daemon, which are not on a user's PATH.
  local PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
  dpkg "${opts[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; return 1; }
  [[ -x $r/usr/bin/norza95 ]] || { echo "  not installed: /usr/bin/norza95"; return 1; }
  dpkg "${opts[@]}" --purge norza95 >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; return 1; }
  local left
  left=$(find "$r" -path "$r/var" -prune -o -type f -print)
  [[ -z $left ]] || { echo "  left after removal: $left"; return 1; }
}
check "installs into a scratch root and is removed cleanly" scratch_install

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
