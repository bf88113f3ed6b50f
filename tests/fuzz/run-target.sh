#!/usr/bin/env bash
# Runs one fuzz target.
#   run-target.sh <fuzz build folder> <target> ci
#       replays the seed corpus (tests/fuzz/corpus/<target>) and a fixed
#       number of fresh inputs (QP_FUZZ_RUNS, default 20000), at most
#       QP_FUZZ_CI_SECONDS (default 60) seconds: what the test command runs.
#   run-target.sh <fuzz build folder> <target> long <seconds>
#       fuzzes for that long, keeping the grown corpus under the build folder.
# Findings (crashes, broken properties, leaks, timeouts) are kept under
# <fuzz build folder>/findings/<target>/. The last line says how many inputs
# ran and how many findings there are; the exit status is 1 on a finding.
set -uo pipefail
build="$1"; target="$2"; mode="$3"; seconds="${4:-600}"
here="$(cd "$(dirname "$0")" && pwd)"
exe="$build/$target"
if [ ! -x "$exe" ]; then echo "$target: not built ($exe)" >&2; exit 1; fi
seeds="$here/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$findings"
log="$build/logs/$target.$mode.log"
mkdir -p "$build/logs"

common=(-max_len=4096 -timeout=20 -rss_limit_mb=3072 -print_final_stats=1
        "-artifact_prefix=$findings/")
if [ "$mode" = ci ]; then
  work="$build/work/$target.ci"
  rm -rf "$work"; mkdir -p "$work"
  "$exe" "${common[@]}" -seed=15 -runs="${QP_FUZZ_RUNS:-20000}" \
    -max_total_time="${QP_FUZZ_CI_SECONDS:-60}" "$work" "$seeds" >"$log" 2>&1
  rc=$?
  rm -rf "$work"
else
  work="$build/corpus/$target"
  mkdir -p "$work"
  "$exe" "${common[@]}" -max_total_time="$seconds" "$work" "$seeds" >"$log" 2>&1
  rc=$?
fi
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
count=$(find "$findings" -type f | wc -l)
echo "$target: ${runs:-?} inputs, exit $rc, findings in $findings: $count"
if [ $rc -ne 0 ]; then
  grep -m1 -A12 -E 'PROPERTY BROKEN|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' "$log"
  echo "log: $log"
  exit 1
fi
