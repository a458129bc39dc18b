#!/usr/bin/env bash
# The full test command, which CI runs. Installs what is missing, checks the
# formatting (tools/check-format.sh) and runs clang-tidy over the tree
# (tools/check-tidy.sh), one check each; then builds and runs every test with
# GCC, with Clang, under AddressSanitizer and UndefinedBehaviorSanitizer, and
# each libFuzzer target for a few seconds over its corpus, and the web page in
# headless Chromium against the default build's screenshots, and the Windows
# build (mingw-w64) with its tests, window and packages under Wine; then builds the
# Release package (tests off, warnings as errors) and checks it with
# tools/check-package.sh. Goes on after a failure, ends
# with one line "N passed, N failed" over everything, and exits 1 when
# anything failed. NORZA_JOBS sets the parallel jobs (default: every core).
set -uo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test || exit 1
jobs=${NORZA_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
passed=0 failed=0 failures=()
failure() { failed=$((failed + 1)); failures+=("$1"); echo "FAILED: $1"; }
log=$(mktemp "${TMPDIR:-/tmp}/norza95-check.XXXXXX")
trap 'rm -f "$log"' EXIT

# Adds the counts of the "N passed, N failed" or ctest summary line in $log.
count() {
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$log" | tail -n 1)
  if [[ -n $line ]]; then
    local bad total
    read -r bad total < <(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+)/\1 \2/' <<< "$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
    [[ $bad -eq 0 ]] || failures+=("$bad tests of $1")
    return
  fi
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
  if [[ -n $line ]]; then
    local good bad
    read -r good bad < <(sed -E 's/([0-9]+) passed, ([0-9]+) failed/\1 \2/' <<< "$line")
    passed=$((passed + good)); failed=$((failed + bad))
    [[ $bad -eq 0 ]] || failures+=("$bad checks of $1")
    return
  fi
  failure "$1: no results"
}

# A check of its own: counts as one passed or one failed.
check() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then passed=$((passed + 1)); else failure "$name"; fi
}
check "format" tools/check-format.sh
check "clang-tidy" env NORZA_JOBS="$jobs" tools/check-tidy.sh

for preset in default clang asan fuzz web windows; do
  echo "== $preset"
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset"; then
    failure "build of $preset"
    continue
  fi
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
  count "$preset"
done

echo "== release package"
rm -f build/release/norza95_*.deb
if cmake --workflow --preset package; then
  tools/check-package.sh 2>&1 | tee "$log"
  count package
else
  failure "release build and package"
fi

echo
for f in "${failures[@]}"; do echo "failed: $f"; done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
