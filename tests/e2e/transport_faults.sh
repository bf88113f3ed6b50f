#!/usr/bin/env bash
# Faults during a send, made by the test's own means (the FTP server drops
# the link at each kind of step of the upload and the clean-up, or ignores a
# command; the mailer kills the CGI request; the web server is gone; a proxy
# in front of the web server answers 500 or keeps the answer back past the
# program's HTTP time-out): nobody lost, at most one duplicate per request
# that was cut off after the server mailed, step 9 only when the server
# confirmed, otherwise the message and a job a resume completes. Each FTP
# fault must show in the server's command log, in the phase it is meant for.
# And two program folders sending to one script folder: one job killed and
# kept, the other sent and finished, then the first resumed or ended.
# Servers on 127.0.0.1, stopped by their PIDs.
# Arguments after the script: only those cases (see CASES and TWO_JOBS in the .py).
set -euo pipefail
. "$(dirname "$0")/python_case.sh"
run_python_case faults transport_faults.py "$@"
