#!/usr/bin/env bash
# Start-up benchmark (not a test): from the start of quillpost to its first
# visible window on a display of its own (Xvfb), against an empty Qt main
# window that this script builds, each the median of 7 runs taken in turn.
# Prints the medians and "startup ratio=<x>" (goal: at most 1.5). The program
# runs in a fresh copy of the shipped data with its sounds on, as installed.
# Usage: bench/startup_bench.sh [build folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
program="$build/app/quillpost"
[ -x "$program" ] || { echo "startup_bench: no program at $program" >&2; exit 1; }
for tool in Xvfb g++ pkg-config; do
  command -v "$tool" >/dev/null || { echo "startup_bench: $tool is missing" >&2; exit 1; }
done
work="$(mktemp -d /tmp/qp-startup-bench.XXXXXX)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The watch and the floor, built here.
gcc -O2 -o "$work/startup_watch" "$here/startup_watch.c" -lX11
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -fPIC -o "$work/empty_window" "$here/startup_empty.cpp" \
  $(pkg-config --cflags --libs Qt6Widgets)

# A display of our own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "startup_bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb

run_program() {
  local home="$work/home"
  rm -rf "$home"
  mkdir -p "$home"
  cp -r "$here/../data" "$here/../aud" "$home/"
  QUILLPOST_HOME="$home" XDG_CONFIG_HOME="$home/.config" "$work/startup_watch" "$program" 2>>"$work/program.log"
}
run_empty() {
  "$work/startup_watch" "$work/empty_window" 2>>"$work/empty.log"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One run of each first, to warm the disk cache; then 7 of each in turn.
run_program >/dev/null
run_empty >/dev/null
: >"$work/program.ms"
: >"$work/empty.ms"
for _ in $(seq 7); do
  run_program >>"$work/program.ms"
  run_empty >>"$work/empty.ms"
done
program_ms=$(median <"$work/program.ms")
empty_ms=$(median <"$work/empty.ms")
echo "quillpost: $(tr '\n' ' ' <"$work/program.ms")ms, median $program_ms ms"
echo "empty Qt main window: $(tr '\n' ' ' <"$work/empty.ms")ms, median $empty_ms ms"
awk -v p="$program_ms" -v e="$empty_ms" 'BEGIN { printf "startup ratio=%.2f (goal at most 1.5)\n", p / e }'
