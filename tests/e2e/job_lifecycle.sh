#!/usr/bin/env bash
# Send jobs through their whole life on real servers on 127.0.0.1: two web
# hosts (vsftpd with its defaults as root, else pyftpdlib; Apache with
# AllowOverride All), two program folders sending to one host folder, and a
# seeded random sequence of sends, kills, resumes, declines, wrong settings
# mended and a move to the other host. After every step: no job file served,
# nobody mailed more than once per kill, every job finished, resumable or
# ended with its report, and no login sent to a host it does not belong to.
# Seeds: the arguments, else QP_LIFECYCLE_SEEDS ("5,9" or "1-30"), else the
# fixed set; a failing seed prints itself for replay. Every server the
# script starts is stopped by its PID.
set -euo pipefail
# apache2 and vsftpd wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
. "$(dirname "$0")/python_case.sh"
run_python_case lifecycle job_lifecycle.py "$@"
