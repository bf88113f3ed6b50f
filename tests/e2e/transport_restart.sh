#!/usr/bin/env bash
# The program killed during a send (in the upload, between two requests, in a
# request, in the clean-up) and the send then resumed: nobody lost, at most one
# duplicate per kill, the log ending with step 9. Servers on 127.0.0.1 as in
# transport_send; every server is stopped by its PID.
set -euo pipefail
. "$(dirname "$0")/python_case.sh"
run_python_case restart transport_restart.py "$@"
