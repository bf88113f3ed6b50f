#!/usr/bin/env bash
# A whole send with the FTP server (vsftpd) and the web server on ::1 only,
# passive (EPSV) and active (EPRT). Needs root (vsftpd serves a throw-away
# account). Every server the script starts is stopped by its PID.
set -euo pipefail
# lighttpd, vsftpd and apache2 wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"
work="$(mktemp -d /tmp/qp-ipv6.XXXXXX)"
cleanup() {
  for f in "$work"/*/*.pid; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
/usr/bin/python3 "$here/transport_hosts.py" "$work" ipv6
