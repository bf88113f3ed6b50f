#!/usr/bin/env bash
# A received template and letter against the real send: the template's img
# folder holds files named like the job's (batch files, the pack index, a
# settings file, a page), a Perl script, a picture named x.pl.png and links
# to files outside the program folder; the letter's picture is first a link
# to a file outside (the preparation stops and names it), then its own file
# (the send goes through pyftpdlib and lighttpd running the start script as
# CGI, with a capture mailer). The send mails exactly the register's
# addresses, stores none of the template's job-like files, publishes no
# outside file, and no guessable job file name is served while it runs.
# Every server the script starts is stopped by its PID.
set -euo pipefail
# lighttpd, vsftpd and apache2 wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"
work="$(mktemp -d /tmp/qp-hostile.XXXXXX)"
cleanup() {
  for f in "$work"/*.pid "$work"/*/*.pid; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
/usr/bin/python3 "$here/hostile_template.py" "$work"
