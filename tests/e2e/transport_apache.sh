#!/usr/bin/env bash
# Whole sends through Apache 2.4 as shared hosts run it: CGI by AddHandler
# and ExecCGI, folder listings on, the FTP server (vsftpd as root, else the
# test's own pyftpdlib server) TLS only with uploads private to the account
# (umask 077), and .htaccess allowed whole, allowed without access rules, or
# not read at all. Everyone mailed once, the pictures served, and no job
# file, job name or start-script text for a stranger during or after the
# send. And a host that serves .pl files as text: the send stops before the
# mailing and the job's files leave the host at once; and a host that
# redirects the script's http address to https: the send stops before the
# upload, naming where the address leads.
# Arguments after the script: only those set-ups (see main in the .py).
# Every server the script starts is stopped by its PID.
set -euo pipefail
# apache2 and vsftpd wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
. "$(dirname "$0")/python_case.sh"
run_python_case apache transport_apache.py "$@"
