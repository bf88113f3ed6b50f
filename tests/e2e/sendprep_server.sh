#!/usr/bin/env bash
# A job prepared through the send window (register, two overlapping lists,
# the quick list, entries that are no address) is mailed by the server
# modules under lighttpd on 127.0.0.1 with the capture mailer. The server is
# always stopped.
set -euo pipefail
# lighttpd, vsftpd and apache2 wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"
work="$(mktemp -d /tmp/qp-sendprep.XXXXXX)"
stop_server() {
  if [ -f "$work/lighttpd.pid" ]; then
    kill "$(cat "$work/lighttpd.pid")" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT
python3 "$here/sendprep_server.py" "$work"
