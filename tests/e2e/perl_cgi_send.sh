#!/usr/bin/env bash
# The send job through a real web server: lighttpd on 127.0.0.1 runs the
# start script as CGI, a capture mailer stores the messages, and the client
# posts until the job is done. The server is always stopped.
set -euo pipefail
# lighttpd, vsftpd and apache2 wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
work="$(mktemp -d /tmp/qp-perl-cgi.XXXXXX)"
stop_server() {
  if [ -f "$work/lighttpd.pid" ]; then
    kill "$(cat "$work/lighttpd.pid")" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT
python3 "$here/perl_cgi_send.py" "$work" "$@"
