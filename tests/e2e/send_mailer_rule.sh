#!/usr/bin/env bash
# Sends against a mailer that refuses, with the real program under an X
# server of its own, driven by keys, against servers on 127.0.0.1
# (pyftpdlib, lighttpd running the uploaded start script as CGI) and a
# mailer stand-in (send_mailer_rule.py). Eight addresses in batch files of
# four.
# Run 1: the mailer refuses everybody with exit status 75 for five calls,
#   from the last address of batch file 1 on. The send waits and goes on:
#   everybody is mailed once, nobody is written off, send.log says 8 of 8.
# Run 2: the mailer refuses the last two addresses of batch file 1 for good
#   (exit status 67). The six others are mailed once; then the program asks
#   whether to end the send, naming the two with the mailer's status. The
#   default answer keeps the send for a resume (send.log says why); the
#   resumed send asks again, and Yes ends it: the two are listed as not
#   mailed in the message and send.log, the job leaves the server and the
#   letter is marked sent. The program's message boxes are read from its
#   message log (QUILLPOST_MESSAGE_LOG). QP_SHOT_DIR=<folder> keeps pictures.
set -uo pipefail
# lighttpd wherever Debian puts it, for any user.
. "$(dirname "$0")/server_programs.sh"
# Its tools, folders and clean-up (tests/e2e/gui_send.sh).
. "$(dirname "$0")/gui_send.sh"
gui_send_setup send-mailer-rule

log_has() { grep -qF -- "$1" "$home/ltrs/L1/send.log" 2>/dev/null; }

gui_send_start send_mailer_rule.py
quick=(a1@example.org a2@example.org a3@example.org a4@example.org a5@example.org a6@example.org a7@example.org a8@example.org)
{
  printf '[ISM]\r\n003=0\r\n004=0\r\n005=1\r\n100=0\r\n100000=%d\r\n' "${#quick[@]}"
  for i in "${!quick[@]}"; do printf '%d=%s\r\n' $((100001 + i)) "${quick[$i]}"; done
} > "$home/data/ism.def"
printf '%s\n' "${quick[@]}" > "$work/expected.txt"
printf '[FTP]\r\n00=127.0.0.1\r\n01=%s\r\n02=tester\r\n03=\r\n04=/\r\n05=news\r\n06=/cgi-bin/\r\n07=755\r\n08=http://127.0.0.1:%s/\r\n09=#!/usr/bin/perl\r\n10=%s\r\n11=4\r\n12=0\r\n13=editor@example.com\r\n14=\r\nP=1\r\nDb=1\r\n' \
  "$FTP_PORT" "$WEB_PORT" "$MAILER" > "$home/data/kanet"

failures=0
check() { if eval "$2"; then echo "ok     $1"; else echo "FAILED $1"; failures=$((failures + 1)); fi; }
fail_out() {
  echo "FAILED $1"
  [ -n "${QP_SHOT_DIR:-}" ] && import -window root "$QP_SHOT_DIR/failed.png" 2>/dev/null
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
  cat "$work/out.log" "$work/calls.log" "$home/ltrs/L1/send.log" 2>/dev/null
  exit 1
}
start_program() {
  messages="$work/$1.messages"
  QUILLPOST_MESSAGE_LOG="$messages" "$program" >>"$work/out.log" 2>&1 &
  pid=$!
  win="$(wait_window 60 'Tarnvik')" || fail_out "the main window did not show"
  focus "$win"
}
stop_program() {
  kill -TERM "$pid"
  wait_for 30 eval "! kill -0 $pid 2>/dev/null"
  check "the program ended by itself" "! kill -0 $pid 2>/dev/null"
  pid=""
}
# Send window, the letter, Send, and the confirmation (as send_report.sh).
send_letter() {
  focus "$win"
  keys ctrl+e
  sendwin="$(wait_window 30 'Send by e-mail')" || fail_out "the send window did not open"
  focus "$sendwin"
  keys Down
  keys shift+Tab shift+Tab shift+Tab space
  if [ "${1:-}" = again ]; then
    question="$(wait_window 20 '^Kestrum$')" || fail_out "no question whether to send the letter again"
    focus "$question"
    keys Return
  fi
  confirm="$(wait_window 30 '^Send the letter\?$')" || fail_out "the send window did not ask to confirm"
  focus "$confirm"
  keys shift+Tab space
}
has() { case "$message" in *"$1"*) return 0 ;; *) return 1 ;; esac; }

start_program setup
gui_save_password

# ---- run 1: exit 75 for everybody from the last address of batch file 1
printf '%s\n' "${quick[3]}" > "$work/outage.at"
echo 5 > "$work/outage.calls"
before="$(wc -l < "$messages")"
send_letter
transfer="$(wait_window 60 '^Divududezo$')" || fail_out "run 1: the transfer window did not open"
wait_for 300 log_has "Mailed: 8 of 8 E-mail addresses, not mailed: 0" || fail_out "run 1: the send did not end with 8 of 8"
gui_close_transfer run1
check "run 1: the outage was met (five calls refused with 75)" "[ \"\$(grep -c ' 75\$' '$work/calls.log')\" -eq 5 ]"
check "run 1: the outage began at the last address of batch file 1" \
  "[ \"\$(grep ' 75\$' '$work/calls.log' | head -n 1)\" = '${quick[3]} 75' ]"
check "run 1: no message about the send" "[ \"\$(wc -l < '$messages')\" -eq $before ]"
check "run 1: nobody written off" "! log_has 'Not mailed:'"
stop_program
/usr/bin/python3 "$here/send_mailer_rule.py" check "$work" "$home" L1 "$work/expected.txt" || failures=$((failures + 1))

# ---- run 2: the last two addresses of batch file 1 refused for good
rm -f "$work"/outbox/msg.* "$work/outage.at" "$work/outage.left" "$work/calls.log"
printf '%s\n' "${quick[2]}" "${quick[3]}" > "$work/refuse"
start_program run2
send_letter again
gui_message run2-question 2680 Return
check "run 2: the question names both with the mailer's status" \
  "has '${quick[2]} - mailer exit status 67' && has '${quick[3]} - mailer exit status 67'"
check "run 2: the question offers to end the send or keep it" \
  'has "Do you want to end the send now?" && has "you can resume it later"'
gui_close_transfer run2
check "run 2: send.log says only refused addresses are left" \
  "log_has 'Only addresses that the mailer refuses are left' && log_has 'Refused by the mailer: ${quick[3]} - mailer exit status 67'"
check "run 2: the send is kept for a resume" "test -f '$home/web/upl/sendjob.rec'"
check "run 2: nobody listed as not mailed yet" "! log_has 'Not mailed:'"
check "run 2: six mailed so far" "[ \"\$(ls '$work'/outbox/msg.* | wc -l)\" -eq 6 ]"
stop_program

start_program run2-resumed
keys ctrl+e
question="$(wait_window 30 '^Kestrum$')" || fail_out "run 2: the send was not offered for a resume"
focus "$question"
keys Return
gui_message run2-end 2680 shift+Tab space
gui_message run2-outcome 2243 Return
check "run 2 ended: the message says 6 of 8 were mailed" 'has "Mailed to 6 of 8 addresses; not mailed: 2."'
check "run 2 ended: the message names both with the mailer's status" \
  "has '${quick[2]} - mailer exit status 67' && has '${quick[3]} - mailer exit status 67'"
gui_close_transfer run2-ended
check "run 2 ended: send.log lists both as not mailed" \
  "log_has 'Not mailed: ${quick[2]} - mailer exit status 67' && log_has 'Not mailed: ${quick[3]} - mailer exit status 67'"
check "run 2 ended: the send is no longer recorded" "test ! -f '$home/web/upl/sendjob.rec'"
check "run 2 ended: no job file left on the server" \
  "[ -z \"\$(find '$work/ftp/cgi-bin' -name '*.ini' -o -name '*.pack' 2>/dev/null)\" ]"
stop_program
/usr/bin/python3 "$here/send_mailer_rule.py" check "$work" "$home" L1 "$work/expected.txt" "${quick[2]}" "${quick[3]}" \
  || failures=$((failures + 1))

if [ "$failures" -ne 0 ]; then
  /usr/bin/python3 "$here/send_mailer_rule.py" log "$home" L1
  cat "$work/out.log" "$work/calls.log" 2>/dev/null; echo "$failures check(s) failed"; exit 1
fi
echo "all checks passed"
