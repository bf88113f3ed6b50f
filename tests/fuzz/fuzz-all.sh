#!/usr/bin/env bash
# `make fuzz`: every target for <seconds> each, at most the machine's cores
# minus two at a time; prints per target the inputs run and the findings.
#   fuzz-all.sh <fuzz build folder> <seconds>
set -uo pipefail
build="$1"; seconds="$2"
here="$(cd "$(dirname "$0")" && pwd)"
cores=$(nproc); parallel=${QP_FUZZ_PARALLEL:-$((cores - 2))}; [ "$parallel" -lt 1 ] && parallel=1
targets=$(sed -n '/^set(QP_FUZZ_TARGETS/,/)/p' "$here/CMakeLists.txt" | tr -d '()' | tr ' ' '\n' | grep '^fuzz_')
built=()
for t in $targets; do [ -x "$build/$t" ] && built+=("$t"); done
echo "fuzzing ${#built[@]} targets for $seconds s each, $parallel at a time"
printf '%s\n' "${built[@]}" | xargs -P "$parallel" -I{} bash "$here/run-target.sh" "$build" {} long "$seconds" \
  | tee "$build/fuzz-summary.txt"
echo "summary: $build/fuzz-summary.txt; reproducers: $build/findings/<target>/"
! grep -q 'exit [1-9]' "$build/fuzz-summary.txt"
