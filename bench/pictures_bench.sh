#!/usr/bin/env bash
# The picture picker's path against the floor. Makes a 6000 x 4000 photo-like
# JPEG (gradients and noise, quality 90) and times five interleaved runs of
#   ours:    load with every check, show fitted, turn right, show again, save
#            resized to 800 x 1200 and 200 x 300 as jpg at quality 90, all
#            through the viewer control;
#   bare Qt: QImage load, transformed by 90 degrees, two smooth scalings
#            saved by QImageWriter at quality 90.
# Usage: pictures_bench.sh <build folder>
set -euo pipefail
build="${1:-build}"
program="$build/tests/pictures/pictures_bench"
if [ ! -x "$program" ]; then
  echo "pictures bench: $program is missing (build with the tests)" >&2
  exit 1
fi
runs="${QP_BENCH_RUNS:-5}"
work="$(mktemp -d /tmp/qp-pictures-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

photo="$work/photo.jpg"
convert -size 6000x4000 gradient:steelblue-orange -attenuate 0.35 +noise Gaussian -quality 90 "$photo"

ours=() bare=() ours_kb=0 bare_kb=0
for _ in $(seq "$runs"); do
  read -r ms kb < <("$program" ours "$photo" "$work")
  ours+=("$ms"); [ "$kb" -gt "$ours_kb" ] && ours_kb=$kb
  read -r ms kb < <("$program" bare "$photo" "$work")
  bare+=("$ms"); [ "$kb" -gt "$bare_kb" ] && bare_kb=$kb
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
a=$(median "${ours[@]}")
b=$(median "${bare[@]}")
echo "pictures bench: ours runs ${ours[*]} ms, median $a ms, peak memory $((ours_kb / 1024)) MB"
echo "pictures bench: bare Qt runs ${bare[*]} ms, median $b ms, peak memory $((bare_kb / 1024)) MB"
ratio=$(awk "BEGIN { printf \"%.2f\", $a / $b }")
echo "pictures: ours $a ms, bare Qt $b ms, ratio $ratio (goal <= 1.3)"
awk "BEGIN { exit !($ratio <= 1.3) }"
