#!/usr/bin/env bash
# Checks a built norza95 Debian package: its fields and files, a stripped
# binary, Debian's package checker (lintian), the software centre's metadata
# (appstreamcli), the manual page (man -l), the changelog, the packaged
# program's --version and the pinned games replayed by it, and an install into
# a scratch root and its removal. Ends with "N passed, N failed" and exits 1
# when a check failed.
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
for lib in libc6 libstdc\\+\\+6 zlib1g; do
  check "Depends on ${lib//\\/}" has_field Depends "(^|, )$lib( |,|$)"
done
# The window's libraries, which the program loads and does not link, with
# the versions that have every function it calls.
check "Depends on libsdl2-2.0-0 (>= 2.0.12)" has_field Depends '(^|, )libsdl2-2\.0-0 \(>= 2\.0\.12\)(,|$)'
check "Depends on libx11-6 (>= 2:1.7.0)" has_field Depends '(^|, )libx11-6 \(>= 2:1\.7\.0\)(,|$)'
long_description() { [[ $(sed -n '/^Description:/,$p' <<< "$info" | grep -c '^ ') -ge 3 ]]; }
check "Description: a summary and a long description" long_description

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' > "$work/files"
listed() {
  local missing=0
  for f in "$@"; do grep -qx "$f" "$work/files" || { echo "  missing: $f"; missing=1; }; done
  return $missing
}
app_id=invalid.norza95.norza95
check "files: program, desktop entry, metadata, icons" listed /usr/games/norza95 \
  /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
  /usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/norza95.png \
  /usr/share/icons/hicolor/scalable/apps/norza95.svg
check "files: manual page, changelog, copyright, the font's notice, lintian overrides" listed \
  /usr/share/man/man6/norza95.6.gz /usr/share/doc/norza95/changelog.gz /usr/share/doc/norza95/copyright \
  /usr/share/doc/norza95/FONT-LICENSE.txt /usr/share/lintian/overrides/norza95
only_usr() {
  local stray
  stray=$(grep -v -e '^/$' -e '^/usr/$' -e '^/usr/games/' -e '^/usr/share/$' \
    -e '^/usr/share/\(applications\|icons\|doc\|man\|metainfo\|lintian\)/' "$work/files")
  [[ -z $stray ]] || { echo "  unexpected: $stray"; return 1; }
}
check "files: nothing but /usr/games and /usr/share" only_usr

# Debian's checker: no error or warning but those the package overrides.
# Overridden tags (O:, with their reasons), infos (I:) and pedantic notes
# (P:) are shown and do not fail.
run_lintian() {
  local out status
  out=$(lintian --fail-on error,warning --display-info --pedantic --show-overrides "$deb" 2>&1)
  status=$?
  out=$(grep -v '^running with root privileges' <<< "$out")
  [[ -z $out ]] || sed 's/^/  /' <<< "$out"
  [[ $status -eq 0 ]] && ! grep -q '^[EW]: ' <<< "$out"
}
check "lintian: no error or warning left" run_lintian

dpkg-deb -x "$deb" "$work/x"
bin=$work/x/usr/games/norza95
share=$work/x/usr/share
stripped() { file -b "$bin" | grep -q ', stripped' || { echo "  $(file -b "$bin")"; return 1; }; }
check "the program is stripped" stripped
# SDL and Xlib are loaded when a window opens: a run without one starts
# without them.
links_no_window() {
  local linked
  linked=$(readelf -d "$bin" | grep -E 'NEEDED.*\[lib(SDL2|X11)') || return 0
  echo "  $linked"
  return 1
}
check "the program links neither SDL nor Xlib" links_no_window
copyright() {
  grep -q '^License: Expat' "$work/x/usr/share/doc/norza95/copyright" &&
    grep -q 'Shinonome' "$work/x/usr/share/doc/norza95/copyright"
}
check "copyright: our code (MIT) and the font" copyright
# Every override says why, in a comment on the line above it.
overrides_explained() {
  [[ -f $share/lintian/overrides/norza95 ]] || { echo "  no /usr/share/lintian/overrides/norza95"; return 1; }
  awk '/^[ \t]*$/ { prev = ""; next }
       /^#/ { prev = "#"; next }
       prev != "#" { print "  no comment above: " $0; bad = 1 }
       { prev = $0 }
       END { exit bad }' "$share/lintian/overrides/norza95"
}
check "lintian overrides: each with its reason" overrides_explained
desktop_entry() {
  local entry=$share/applications/$app_id.desktop key
  desktop-file-validate "$entry" || return 1
  for key in 'Name' 'Name\[ja\]' 'Comment' 'Comment\[ja\]' 'Keywords' 'Keywords\[ja\]'; do
    grep -q "^$key=." "$entry" || { echo "  no ${key//\\/}"; return 1; }
  done
}
check "desktop entry valid, in English and Japanese" desktop_entry
# The metadata with the desktop entry beside it. The validator does not know
# the .invalid domain's name and says so as an info; that one alone is
# lowered to a pedantic note, and anything else fails.
appstream() {
  local out
  out=$(appstreamcli validate-tree --no-net --strict --override=cid-maybe-not-rdns=pedantic "$work/x" 2>&1) ||
    { sed 's/^/  /' <<< "$out"; return 1; }
}
check "appstream: the metadata and the desktop entry valid" appstream
metainfo_release() {
  grep -q "<release version=\"${version//./\\.}\"" "$share/metainfo/$app_id.metainfo.xml" ||
    { echo "  no <release version=\"$version\"> in the metadata"; return 1; }
}
check "appstream: a release entry for $version" metainfo_release

# gzip -9n: the best compression (XFL 2), neither file name nor time stamp.
gzip_9n() {
  local header
  header=$(od -An -tx1 -N9 "$1" | tr -d ' \n')
  [[ ${header:0:6} == 1f8b08 ]] || { echo "  $1: not gzip"; return 1; }
  (( (0x${header:6:2} & 0x08) == 0 )) || { echo "  $1: holds a file name"; return 1; }
  [[ ${header:8:8} == 00000000 ]] || { echo "  $1: holds a time stamp"; return 1; }
  [[ ${header:16:2} == 02 ]] || { echo "  $1: not compressed with -9"; return 1; }
  gzip -t "$1"
}
changelog() {
  local log=$share/doc/norza95/changelog.gz top
  gzip_9n "$log" || return 1
  top=$(zcat "$log" | dpkg-parsechangelog -l - -S Version) || return 1
  [[ $top == "$version" ]] || { echo "  the changelog's last release is $top, not $version"; return 1; }
}
check "changelog: gzip -9n, its last release $version" changelog
# The manual page as man shows it, without a warning from man or groff; it
# names the version and documents every option that --help lists.
manual_page() {
  local page=$share/man/man6/norza95.6.gz text errors options option missing=0
  gzip_9n "$page" || return 1
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$page" 2>"$work/man.err" | col -b)
  errors=$(cat "$work/man.err")
  [[ -z $errors ]] || { echo "  man: $errors"; return 1; }
  grep -q "^NORZA95(6)" <<< "$text" || { echo "  no NORZA95(6) heading"; return 1; }
  grep -q "norza95 $version" <<< "$text" || { echo "  does not name version $version"; return 1; }
  options=$("$bin" --help | grep -o '^  --[a-z-]*')
  [[ -n $options ]] || { echo "  no options from --help"; return 1; }
  for option in $options; do
    grep -q -e "^ *$option\([= ]\|$\)" <<< "$text" || { echo "  option not documented: $option"; missing=1; }
  done
  return $missing
}
check "manual page: man -l shows it, every option of --help in it" manual_page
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
  [[ -x $r/usr/games/norza95 ]] || { echo "  not installed: /usr/games/norza95"; return 1; }
  # `man norza95` finds the installed page.
  [[ $(man -M "$r/usr/share/man" -w norza95) == "$r/usr/share/man/man6/norza95.6.gz" ]] ||
    { echo "  man -w norza95: $(man -M "$r/usr/share/man" -w norza95 2>&1)"; return 1; }
  dpkg "${opts[@]}" --purge norza95 >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; return 1; }
  local left
  left=$(find "$r" -path "$r/var" -prune -o -type f -print)
  [[ -z $left ]] || { echo "  left after removal: $left"; return 1; }
}
check "installs into a scratch root and is removed cleanly" scratch_install

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
