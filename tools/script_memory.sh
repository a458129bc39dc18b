#!/usr/bin/env bash
# The peak memory of a headless run that reads a key script of 16 MiB (the
# largest a key file may be; every key read at the title menu), without and
# with --record, in RUNS runs: min, median and max in MB, and each median
# over the script's size.
#
#   tools/script_memory.sh NORZA95 [RUNS]
set -euo pipefail
game=$1
runs=${2:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp"
python3 -c "import sys; sys.stdout.write('x' * (16 * 1024 * 1024 - 16))" >"$tmp/script.keys"
size=$(stat -c %s "$tmp/script.keys")

# The peak resident size of one run, in kB (the largest of the children's).
peak() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}

printf '%-44s %8s %8s %8s %14s\n' "peak memory, 16 MiB key script (MB)" min median max "median / size"
for record in no yes; do
  args=(--headless "--keys-file=$tmp/script.keys" "--dump-text=$tmp/text.txt")
  [[ $record == yes ]] && args+=("--record=$tmp/record.keys")
  values=()
  for ((i = 0; i < runs; i++)); do values+=("$(peak "$game" "${args[@]}")"); done
  sorted=($(printf '%s\n' "${values[@]}" | sort -n))
  label="without --record"
  [[ $record == yes ]] && label="with --record"
  awk -v l="$label" -v a="${sorted[0]}" -v m="${sorted[$((runs / 2))]}" -v b="${sorted[$((runs - 1))]}" -v s="$size" \
    'BEGIN { printf "%-44s %8.1f %8.1f %8.1f %14.1f\n", l, a * 1.024 / 1000, m * 1.024 / 1000, b * 1.024 / 1000, m * 1024 / s }'
done
