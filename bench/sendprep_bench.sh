#!/usr/bin/env bash
# The send preparation against its floors:
#   sendprep: MakeUploadFiles from a register of 60,000 addresses and two
#     lists of 25,000 (10,000 repeated across sources), duplicates skipped,
#     batches of 50, a three-article letter; floor: the same 110,000 entries
#     as line files through "LC_ALL=C sort -u" into "split -l 50". Goal:
#     ratio at most 1.00 (medians of QP_BENCH_RUNS runs, default 5).
#   htmlpage: the test build of 100 articles with a 50 KB picture each on a
#     template of ten pictures; floor: cp of the 110 pictures and cat of the
#     article files and page parts.
# Usage: sendprep_bench.sh <build folder>
set -euo pipefail
build="$(cd "${1:?usage: $0 <build folder>}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
driver="$build/tests/sending/sendprep_driver"
[ -x "$driver" ] || { echo "no $driver (build with tests)"; exit 1; }
work="$(mktemp -d /tmp/qp-sendprep-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
home() {
  mkdir -p "$work/$1"
  cp -r "$root/data" "$work/$1/"
  echo "$work/$1"
}
run_driver() {
  QUILLPOST_HOME="$1" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES='*.debug=false' "$driver" "$2" 2>/dev/null
}

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# sendprep: the program and its floor take turns, QP_BENCH_RUNS times (5 by
# default, each program run in a fresh folder); the medians are compared.
runs="${QP_BENCH_RUNS:-5}"
programs=()
floors=()
for ((run = 1; run <= runs; run++)); do
  h="$(home "sendprep$run")"
  programs+=("$(run_driver "$h" bench-sendprep)")
  rm -rf "$work/split"
  mkdir "$work/split"
  start=$(now)
  cat "$h/bench-floor/register.txt" "$h/bench-floor/a.txt" "$h/bench-floor/b.txt" \
    | LC_ALL=C sort -u | (cd "$work/split" && split -l 50)
  end=$(now)
  floors+=("$(calc "$end - $start")")
  rm -rf "$h"
done
program=$(printf '%s\n' "${programs[@]}" | median)
floor=$(printf '%s\n' "${floors[@]}" | median)
echo "sendprep ratio=$(calc "$program / $floor") program=$program floor=$floor (medians of $runs runs)"

# htmlpage
h="$(home htmlpage)"
program=$(run_driver "$h" bench-htmlpage)
mkdir "$work/copy"
start=$(now)
cp "$h"/mod/fixture/img/* "$h"/ltrs/L1/*.png "$work/copy/"
cat "$h"/ltrs/L1/*.news "$h"/mod/fixture/*.mod > "$work/copy/page.txt"
end=$(now)
floor=$(calc "$end - $start")
echo "htmlpage ratio=$(calc "$program / $floor") program=$(calc "$program") floor=$floor"
