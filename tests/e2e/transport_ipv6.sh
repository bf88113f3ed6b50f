#!/usr/bin/env bash
# A whole send with the FTP server (vsftpd) and the web server on ::1 only,
# passive (EPSV) and active (EPRT). Needs root (vsftpd serves a throw-away
# account). Every server the script starts is stopped by its PID.
set -euo pipefail
# lighttpd, vsftpd and apache2 wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
. "$(dirname "$0")/python_case.sh"
run_python_case ipv6 transport_hosts.py ipv6
