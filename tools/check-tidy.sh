#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every C++ file of the
# tree, in parallel, and fails on any finding (the checks' warnings are
# errors). Our own headers are checked through the files that include them.
#
# Each file is checked as one of the builds compiles it, from that build's
# compile_commands.json:
#   build/default  everything the desktop build, its tests, tools and
#                  benchmarks compile;
#   build/fuzz     the libFuzzer targets (tests/fuzz), which only it builds;
#   build/web      the files only the web page builds, as Emscripten compiles
#                  them: its target, sysroot and definitions from
#                  `em++ --cflags` (Emscripten's clang is Debian's clang 14);
#   build/windows  the files only the Windows build compiles, for mingw-w64's
#                  target with its C++ library's headers.
# Each preset is configured first (quick when it already is; nothing needs
# building: no source is generated). The two generated tables
# (console/data/font_data.cpp, console/data/sjis_table.cpp) are skipped. A tracked .cpp
# file that none of the builds compiles is an error, so that no file escapes.
#
#   tools/check-tidy.sh            every file
#   tools/check-tidy.sh FILE...    only those files
#
# NORZA_JOBS sets the parallel runs (default: every core); CLANG_TIDY the
# binary (default clang-tidy-14, else clang-tidy).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${NORZA_JOBS:-$(nproc)}
CLANG_TIDY=${CLANG_TIDY:-clang-tidy-14}
command -v "$CLANG_TIDY" >/dev/null 2>&1 || CLANG_TIDY=clang-tidy
command -v "$CLANG_TIDY" >/dev/null 2>&1 || { echo "check-tidy: no clang-tidy (tools/install-deps.sh test)" >&2; exit 1; }
command -v em++ >/dev/null 2>&1 || { echo "check-tidy: the web files need em++ (tools/install-deps.sh test)" >&2; exit 1; }

for preset in default fuzz web windows; do
  cmake --preset "$preset" >/dev/null || { echo "check-tidy: cmake --preset $preset failed" >&2; exit 1; }
done

# What Emscripten adds to its clang's command line; the -mllvm options are
# for its code generator, which clang-tidy does not run.
web_args=()
for flag in $(em++ -fexceptions --cflags | sed -E 's/-mllvm +[^ ]+//g'); do
  web_args+=("--extra-arg-before=$flag")
done

# What clang needs to read the Windows build's files as mingw-w64's GCC
# compiles them: its target, and the C++ headers of that GCC (not its own
# intrinsics, which clang has).
windows_args=(--extra-arg-before=--target=x86_64-w64-mingw32)
for dir in $(echo | x86_64-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 |
  sed -n '/#include <...> search starts here/,/End of search list/p' | grep '^ /.*/c++'); do
  windows_args+=("--extra-arg-before=-isystem$dir")
done

# The file list: "build-dir<TAB>file", each file once, from the first build
# that compiles it.
list=$(python3 - "$root" "$@" <<'EOF'
import json, os, subprocess, sys
root, wanted = sys.argv[1], sys.argv[2:]
skipped = {"console/data/font_data.cpp", "console/data/sjis_table.cpp"}
owner = {}
for build in ("default", "fuzz", "web", "windows"):
    with open(os.path.join(root, "build", build, "compile_commands.json")) as f:
        for entry in json.load(f):
            path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
            owner.setdefault(path, build)
tracked = subprocess.run(["git", "ls-files", "*.cpp"], cwd=root, capture_output=True, text=True,
                         check=True).stdout.split()
files = [os.path.relpath(os.path.abspath(w), root) for w in wanted] if wanted else tracked
missing = [f for f in files if f not in owner and f not in skipped]
if missing:
    sys.exit("check-tidy: no build compiles " + ", ".join(missing) + "; add it to a build or to the skipped files")
for f in files:
    if f not in skipped:
        print(f"build/{owner[f]}\t{f}")
EOF
)

# One file, checked into $results/N: its findings (without clang's count of
# them) when it fails, nothing when it passes.
check_one() {
  local n=$1 build=$2 file=$3 out rc=0 extra=()
  [[ $build == build/web ]] && mapfile -t extra <<<"$web_flags"
  [[ $build == build/windows ]] && mapfile -t extra <<<"$windows_flags"
  out=$("$CLANG_TIDY" -p "$build" "${extra[@]}" --quiet "$file" 2>&1) || rc=$?
  [[ $rc -eq 0 ]] && return
  printf '== %s (%s)\n%s\n' "$file" "$build" "$(grep -v -E '^[0-9]+ warnings? generated\.$' <<<"$out")" \
    >"$results/$n"
}
results=$(mktemp -d "${TMPDIR:-/tmp}/norza95-tidy.XXXXXX")
trap 'rm -rf "$results"' EXIT
web_flags=$(printf '%s\n' "${web_args[@]}")
windows_flags=$(printf '%s\n' "${windows_args[@]}")
export -f check_one
export CLANG_TIDY results web_flags windows_flags

count=0
[[ -z $list ]] || count=$(wc -l <<<"$list")
echo "$("$CLANG_TIDY" --version | grep -o 'LLVM version [0-9.]*'): $count files, $jobs at a time"
[[ $count -eq 0 ]] || nl -w1 -s' ' <<<"$list" | tr '\t' ' ' | xargs -P "$jobs" -L 1 bash -c 'check_one "$@"' _
failed=0
for n in $(seq "$count"); do
  [[ -f $results/$n ]] || continue
  cat "$results/$n"
  failed=$((failed + 1))
done
echo "$((count - failed)) passed, $failed failed"
[[ $failed -eq 0 ]]
