#!/usr/bin/env bash
# Prints address labels to PDF through the real label writer and checks the
# sheets and the print log.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"
work="$(mktemp -d /tmp/qp-print-labels.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$here"
python3 "$here/print_labels.py" "$work" "$QP_SOURCE_DIR" "$QP_BINARY_DIR"
