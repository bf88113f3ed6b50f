#!/usr/bin/env bash
# Prints a letter to PDF through the real printing window and checks the pages.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"
work="$(mktemp -d /tmp/qp-print-letter.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$here"
python3 "$here/print_letter.py" "$work" "$QP_SOURCE_DIR" "$QP_BINARY_DIR"
