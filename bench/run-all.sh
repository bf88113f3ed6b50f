#!/usr/bin/env bash
# Runs every benchmark of this folder (bench/*_bench.sh); the build folder is
# passed on as the first argument.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
status=0
for bench in "$here"/*_bench.sh; do
  [ -e "$bench" ] || continue
  echo "== $(basename "$bench")"
  bash "$bench" "$@" || status=1
done
exit $status
