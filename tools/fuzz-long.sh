#!/usr/bin/env bash
# Long fuzzing runs of every libFuzzer target, one after another.
#
#   tools/fuzz-long.sh [seconds-per-target] [build-dir]
#
# seconds-per-target defaults to 600, build-dir to build/fuzz (the "fuzz"
# preset; configure and build it first). Each target fuzzes a scratch copy
# of its committed corpus, so tests/fuzz/corpus stays as it is; NORZA_FUZZ_JOBS
# (default 2) worker processes share the work (libFuzzer's -fork), and
# NORZA_FUZZ_TARGETS (default: all) names the targets to run. Crash,
# timeout and out-of-memory inputs are listed at the end; the exit status is 1
# when there is any.
set -euo pipefail

seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build/fuzz}
jobs=${NORZA_FUZZ_JOBS:-2}
read -r -a targets <<< "${NORZA_FUZZ_TARGETS:-keyscript_fuzz print_fuzz numbers_fuzz data_fuzz keys_fuzz game_fuzz}"

case $seconds in
  '' | *[!0-9]*) echo "usage: $0 [seconds-per-target] [build-dir]" >&2; exit 2 ;;
esac
for t in "${targets[@]}"; do
  if [[ ! -x $build/tests/fuzz/$t ]]; then
    echo "$build/tests/fuzz/$t is missing: cmake --preset fuzz && cmake --build --preset fuzz" >&2
    exit 2
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/norza95-fuzz-long.XXXXXX")
echo "work folder: $work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for t in "${targets[@]}"; do
  dir=$work/$t
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp "$root/tests/fuzz/corpus/$t/." "$dir/corpus/" -R
  echo "== $t: ${seconds}s, $jobs jobs"
  # -fork keeps going after a crash (-ignore_crashes) so that one fault does
  # not hide the others; every crash input is kept in artifacts/.
  set +e
  (cd "$dir" && "$build/tests/fuzz/$t" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/" corpus > "$dir/log.txt" 2>&1)
  code=$?
  set -e
  # The last status line of the fork mode: executions, rate, crash counts.
  grep -E '^#[0-9]+: cov:' "$dir/log.txt" | tail -1 | sed 's/^/   /' || true
  found=$(find "$dir/artifacts" -type f | sort)
  if [[ -n $found ]]; then
    status=1
    echo "   crash files:"
    printf '     %s\n' $found
  elif [[ $code -ne 0 ]]; then
    status=1
    echo "   the fuzzer exited with status $code: see $dir/log.txt"
  fi
  echo "   corpus: $(find "$dir/corpus" -type f | wc -l) inputs, log: $dir/log.txt"
done

if [[ $status -ne 0 ]]; then
  echo "faults found: rerun one input with $build/tests/fuzz/<target> <file>"
else
  echo "no faults found"
fi
exit $status
