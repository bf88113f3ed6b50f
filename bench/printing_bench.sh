#!/usr/bin/env bash
# Printing benchmark (not a test): a 100-article letter and 10,000 labels to
# PDF, each against Qt painting the same page content straight onto a
# QPdfWriter. Prints the times and the ratios (goal: at most 2.0 each). Before
# them, reading a print.inf whose header names 20,000 pictures against reading
# the same file's lines once: "printinf ratio=<x>" (goal: at most 5).
# Usage: bench/printing_bench.sh [build folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
work="$(mktemp -d /tmp/qp-printing-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
"$build/tests/printing/printing_bench" "$work" "$here/../data"
