#!/usr/bin/env bash
# A whole send through a vsftpd that demands explicit TLS on the control and
# data connections (self-signed certificate, session reuse required) and
# leaves new files private (local_umask=077): everyone mailed once, the
# pictures served by a web server of another account, AUTH TLS before USER in
# the server's log, and a changed certificate stopping the send before the
# login. Needs root (vsftpd serves a throw-away account). Every server the
# script starts is stopped by its PID.
set -euo pipefail
# lighttpd, vsftpd and apache2 wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"
work="$(mktemp -d /tmp/qp-ftps.XXXXXX)"
cleanup() {
  for f in "$work"/*/*.pid; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
/usr/bin/python3 "$here/transport_hosts.py" "$work" ftps
