#!/usr/bin/env bash
# Re-records the expectations of the pinned games in tests/corpus on purpose:
# builds, replays every game (or the games named) and writes its state dump,
# text dump and trace, then shows what changed. Review the difference and
# commit it with the change that caused it; the corpus tests never write them.
#
#   tools/record-corpus.sh [NAME...]    re-record (all games by default)
#   tools/record-corpus.sh --coverage   which game reaches which target
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target corpus_tool >/dev/null
tool=build/default/tests/corpus_tool
if [[ "${1:-}" == "--coverage" ]]; then
  exec "$tool" coverage tests/corpus
fi
"$tool" record tests/corpus "$@"
echo
git add -N tests/corpus
if git diff --quiet -- tests/corpus; then
  echo "No expectation changed."
  exit 0
fi
git --no-pager diff --stat -- tests/corpus
# The dumps in full; of the traces only how many keys changed.
git --no-pager diff -- 'tests/corpus/*.state.json' 'tests/corpus/*.text'
for trace in tests/corpus/*.trace; do
  changed=$(git diff --numstat -- "$trace" | awk '{print $2}')
  if [[ -n "$changed" && "$changed" != 0 ]]; then
    echo "$trace: $changed lines differ, the first:"
    git --no-pager diff -U0 -- "$trace" | grep -m2 '^[-+][0-9]' | sed 's/^/  /'

  fi
done
