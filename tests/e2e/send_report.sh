#!/usr/bin/env bash
# What a send tells the user, with the real program under an X server of its
# own, driven by keys, against servers on 127.0.0.1 (pyftpdlib, lighttpd
# running the uploaded start script as CGI) and a capture mailer that refuses
# one of the letter's six addresses every time (exit status 67).
# Run 1: the five others are mailed once each; then only the refused address
# is left, and the user ends the send when asked; the message at the end and
# the send log say "5 of 6" and name the refused address with its reason; the
# letter is marked sent.
# The messages the program shows are read from its message log
# (QUILLPOST_MESSAGE_LOG, one line per message box: code, tab, text).
# Run 2: the mailer's path is wrong. The send gives up after its retries with
# the mailer's fault in its message, nobody is mailed and the letter is not
# marked sent; the mailer is then put in place and the program started again
# resumes the send: the five are mailed once each, the send is ended when
# only the refused one is left, it is reported again, and the letter is
# marked sent. The send log keeps both
# runs. QP_SHOT_DIR=<folder> keeps the pictures of the transfer window.
set -uo pipefail
# lighttpd, vsftpd and apache2 wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
# Its tools, folders and clean-up (tests/e2e/gui_send.sh).
. "$(dirname "$0")/gui_send.sh"
gui_send_setup send-report

# The X server, the servers, the program folder and the fixture.
gui_send_start send_report.py
# The letter goes to a quick list of six addresses alone, in batches of four.
quick=(anna@example.org bo@example.org refused@example.net dan@example.net eva@example.net fia@example.net)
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
  cat "$work/out.log" 2>/dev/null
  exit 1
}
# start_program <name>: the program's message boxes go to $work/<name>.messages.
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
# Send window, the letter, Send, and the confirmation (as transport_program.sh);
# with "again", the question whether to send a sent letter again is answered Yes.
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
# read_message <name> <code>: the message with that language code closed
# with OK ($message holds its text), then the transfer window closed.
read_message() {
  gui_message "$1" "$2" Return
  gui_close_transfer "$1"
}
# end_send <name>: the question whether to end a send that only refused
# addresses keep open, answered Yes.
end_send() { gui_message "$1-question" 2680 shift+Tab space; }
# has <text>: the message read last holds the text (as it is, no pattern).
has() { case "$message" in *"$1"*) return 0 ;; *) return 1 ;; esac; }

# The internet settings: the password typed into its box and saved (as
# transport_program.sh does).
start_program run1
gui_save_password

# ---- run 1: one address refused every time
send_letter
end_send run1
read_message run1 2243
check "run 1: the message says 5 of 6 were mailed" 'has "Mailed to 5 of 6 addresses; not mailed: 1."'
check "run 1: the message names the refused address with its reason" \
  'has "These addresses were not mailed: | refused@example.net - mailer exit status 67"'
stop_program
/usr/bin/python3 "$here/send_report.py" check "$work" "$home" L1 "$work/expected.txt" 1 || failures=$((failures + 1))

# ---- run 2: the mailer's path is wrong until the host is mended
rm -f "$work"/outbox/msg.*
wrong="$work/mended/sendmail"
sed -i -e "s|^10=.*\r\$|10=$wrong\r|" "$home/data/kanet"
start_program run2-fault
send_letter again
read_message run2-fault 2230
check "run 2: the message says the server did not confirm the mailing" \
  'has "The server has not confirmed that the newsletter was mailed to everybody."'
check "run 2: the message gives the mailer's fault" "has 'The mailer $wrong could not be started: No such file or directory'"
check "run 2: no message said anybody was mailed" "! grep -q 'Mailed to' '$messages'"
stop_program
/usr/bin/python3 "$here/send_report.py" check "$work" "$home" L1 - 0 || failures=$((failures + 1))
check "run 2: the job is kept for a resume" "test -f '$home/web/upl/sendjob.rec'"

/usr/bin/python3 "$here/send_report.py" mend "$work" "$wrong"
start_program run2-resumed
keys ctrl+e
question="$(wait_window 30 '^Kestrum$')" || fail_out "run 2: the send was not offered for a resume"
focus "$question"
keys Return
end_send run2-resumed
read_message run2-resumed 2243
check "run 2 resumed: the message says 5 of 6 were mailed" 'has "Mailed to 5 of 6 addresses; not mailed: 1."'
check "run 2 resumed: the message names the refused address with its reason" \
  'has "These addresses were not mailed: | refused@example.net - mailer exit status 67"'
stop_program
/usr/bin/python3 "$here/send_report.py" check "$work" "$home" L1 "$work/expected.txt" 1 || failures=$((failures + 1))
/usr/bin/python3 "$here/send_report.py" log "$home" L1 > "$work/send.log.txt"
check "the send log keeps both runs" "[ \"\$(grep -c 'Mailed: 5 of 6' '$work/send.log.txt')\" -eq 2 ]"

if [ "$failures" -ne 0 ]; then
  cat "$work/out.log" "$work/send.log.txt" 2>/dev/null; echo "$failures check(s) failed"; exit 1
fi
echo "all checks passed"
