#!/usr/bin/env bash
# The program killed during a send (in the upload, between two requests, in a
# request, in the clean-up) and the send then resumed: nobody lost, at most one
# duplicate per kill, the log ending with step 9. Servers on 127.0.0.1 as in
# transport_send; every server is stopped by its PID.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"
work="$(mktemp -d /tmp/qp-restart.XXXXXX)"
cleanup() {
  for f in "$work"/*/*.pid; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
/usr/bin/python3 "$here/transport_restart.py" "$work" "$@"
