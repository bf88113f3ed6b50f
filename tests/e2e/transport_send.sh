#!/usr/bin/env bash
# A whole send through the program's transfer code against real servers on
# 127.0.0.1: pyftpdlib (FTP, passive and active), vsftpd with a throw-away
# account whose home is the login folder (as root), stock pure-ftpd (TLS built
# in, not switched on) likewise, lighttpd running the
# uploaded start script as CGI (http, and https with a test authority), and a
# capture mailer. One more send goes as the program starts it: the send
# window prepares the job and hands it to the transfer window, which runs it
# and closes itself. With QP_E2E_FTP_HOST set, one send against that server
# instead. Every server the script starts is stopped by its PID.
set -euo pipefail
# lighttpd, vsftpd and apache2 wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"
work="$(mktemp -d /tmp/qp-transport.XXXXXX)"
cleanup() {
  for f in "$work"/*.pid "$work"/*/*.pid; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
/usr/bin/python3 "$here/transport_send.py" "$work" "$@"
