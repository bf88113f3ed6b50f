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
. "$(dirname "$0")/python_case.sh"
run_python_case ftps transport_hosts.py ftps
