#!/usr/bin/env bash
# A job the user can always finish, with the real program under an X server of
# its own, driven by keys, against servers on 127.0.0.1 (pyftpdlib, lighttpd
# running the uploaded start script as CGI) and a capture mailer.
# Run 1: the mailer path in the internet settings is typed wrong: the send
#   gives up with the mailer's fault, nobody is mailed, the job stays on the
#   server and send.log says why.
# Run 2: the path is mended in the internet settings and the send resumed:
#   the job's settings on the server take the new path, everyone is mailed
#   exactly once, the letter is marked sent.
# Run 3: the path is wrong again; the send is left on the server; the user
#   answers No to the resume: the job's files are removed from the server
#   (another job's files planted there keep their protection), send.log says so.
# Run 4: a new send completes; its clean-up leaves the other job's files
#   protected. QP_SHOT_DIR=<folder> keeps pictures of the transfer window.
set -uo pipefail
# lighttpd wherever Debian puts it, for any user.
. "$(dirname "$0")/server_programs.sh"
# Its tools, folders and clean-up (tests/e2e/gui_send.sh).
. "$(dirname "$0")/gui_send.sh"
gui_send_setup send-resume

log_has() { grep -qF -- "$1" "$home/ltrs/L1/send.log" 2>/dev/null; }
count_in_log() { grep -cF -- "$1" "$home/ltrs/L1/send.log" 2>/dev/null || true; }

# The X server, the servers, the program folder and the fixture.
gui_send_start send_resume.py
quick=(anna@example.org bo@example.org cai@example.net dan@example.net eva@example.net fia@example.net)
{
  printf '[ISM]\r\n003=0\r\n004=0\r\n005=1\r\n100=0\r\n100000=%d\r\n' "${#quick[@]}"
  for i in "${!quick[@]}"; do printf '%d=%s\r\n' $((100001 + i)) "${quick[$i]}"; done
} > "$home/data/ism.def"
printf '%s\n' "${quick[@]}" > "$work/expected.txt"
# The mailer path as a new user types it wrong.
wrong="/usr/sbin/sendmial-$$"
printf '[FTP]\r\n00=127.0.0.1\r\n01=%s\r\n02=tester\r\n03=\r\n04=/\r\n05=news\r\n06=/cgi-bin/\r\n07=755\r\n08=http://127.0.0.1:%s/\r\n09=#!/usr/bin/perl\r\n10=%s\r\n11=4\r\n12=0\r\n13=editor@example.com\r\n14=\r\nP=1\r\nDb=1\r\n' \
  "$FTP_PORT" "$WEB_PORT" "$wrong" > "$home/data/kanet"

failures=0
check() { if eval "$2"; then echo "ok     $1"; else echo "FAILED $1"; failures=$((failures + 1)); fi; }
py() { /usr/bin/python3 "$here/send_resume.py" "$@" || failures=$((failures + 1)); }
fail_out() {
  echo "FAILED $1"
  [ -n "${QP_SHOT_DIR:-}" ] && mkdir -p "$QP_SHOT_DIR" && import -window root "$QP_SHOT_DIR/failed.png" 2>/dev/null
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
  cat "$work/out.log" "$home/ltrs/L1/send.log" 2>/dev/null
  exit 1
}
start_program() {
  "$program" >>"$work/out.log" 2>&1 &
  pid=$!
  win="$(wait_window 60 'Tarnvik')" || fail_out "the main window did not show"
  focus "$win" || fail_out "the main window did not take the keyboard"
}
stop_program() {
  kill -TERM "$pid"
  wait_for 30 eval "! kill -0 $pid 2>/dev/null"
  check "the program ended by itself" "! kill -0 $pid 2>/dev/null"
  pid=""
}
# The internet settings: Tab to field $1, type $2 over it, OK; an empty
# subject line is then asked about (No leaves it empty).
set_field() {
  focus "$win"
  keys alt+p i
  dialog="$(wait_window 30 '^Internet settings$')" || fail_out "the internet settings did not open"
  focus "$dialog" || fail_out "the internet settings did not take the keyboard"
  keys $(printf 'Tab %.0s' $(seq 1 "$1")) ctrl+a
  xdotool type --delay 40 "$2"; keys Return
  question="$(wait_window 20 '^Kestrum$')" || fail_out "no question about the empty subject line"
  focus "$question"
  keys n
  wait_for 20 no_window '^Internet settings$' || fail_out "the internet settings did not close"
}
send_letter() {
  focus "$win"
  keys ctrl+e
  sendwin="$(wait_window 30 'Send by e-mail')" || fail_out "the send window did not open"
  focus "$sendwin" || fail_out "the send window did not take the keyboard"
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
# The question whether to resume, answered with key $1 (Return: Yes, n: No).
answer_resume() {
  focus "$win"
  keys ctrl+e
  question="$(wait_window 30 '^Kestrum$')" || fail_out "$2: the send was not offered for a resume"
  focus "$question"
  keys "$1"
}
# The window keeps its outcome until it is closed: Return presses Close,
# again until the window is gone.
close_transfer() {
  shot "$1"
  for _ in $(seq 1 60); do
    no_window '^Divududezo$' && return 0
    focus "$transfer" && xdotool key Return
    wait_for 1 no_window '^Divududezo$' && return 0
  done
  fail_out "$1: the transfer window did not close"
}
# A message over the transfer window, answered OK, then the window closed.
message_then_close() {
  transfer="$(wait_window 60 '^Divududezo$')" || fail_out "$1: the transfer window did not open"
  wait_for 300 two_windows || fail_out "$1: no message at the end of the send"
  local box=""
  for w in $(xdotool search --onlyvisible --name '^Divududezo$'); do [ "$w" != "$transfer" ] && box="$w"; done
  focus "$box" || fail_out "$1: the message box did not take the keyboard"
  shot "$1-message"
  xdotool key Return
  wait_for 30 eval '! two_windows' || fail_out "$1: the message box did not close"
  close_transfer "$1"
}
# The end of a job that shows no message: $2 (text) appears $3 times in send.log.
end_then_close() {
  transfer="$(wait_window 60 '^Divududezo$')" || fail_out "$1: the transfer window did not open"
  wait_for 300 eval "[ \"\$(count_in_log '$2')\" -ge $3 ]" || fail_out "$1: the job did not end ($2)"
  check "$1: the transfer window stays open with the outcome" "! no_window '^Divududezo\$'"
  close_transfer "$1"
}
lang() { grep -a "^$1=" "$home/data/english.lng" | head -1 | cut -d= -f2- | tr -d '\r' | sed 's/%1.*//'; }

# ---- the password saved in the internet settings (Tab 3: the password box)
start_program
set_field 3 'secret pw'

# ---- run 1: the mailer path is wrong
send_letter
message_then_close run1
stop_program
py mailed "$work" "$work/expected.txt" 0
py host "$work" job
check "run 1: the job is kept for a resume" "test -f '$home/web/upl/sendjob.rec'"
py log "$home" L1 2590 2591

# ---- run 2: the path mended in the internet settings (Tab 11: passive FTP
# comes before the server paths), the send resumed
rm -f "$work"/outbox/msg.*
start_program
set_field 11 "$MAILER"
check "run 2: the settings hold the mended path" "grep -qa '^10=$MAILER' '$home/data/kanet'"
answer_resume Return run2
end_then_close run2 'Status: 9 ' 1
stop_program
py mailed "$work" "$work/expected.txt" 1
py sav "$home" news_server "$MAILER"
py host "$work" clean
py log "$home" L1 2595
check "run 2: nothing is left to resume" "! test -f '$home/web/upl/sendjob.rec'"

# ---- run 3: the path wrong again, the job left; the resume declined
rm -f "$work"/outbox/msg.*
sed -i -e "s|^10=.*\r\$|10=$wrong\r|" "$home/data/kanet"
start_program
send_letter again
message_then_close run3
stop_program
py host "$work" job
sed -i -e "s|^10=.*\r\$|10=$MAILER\r|" "$home/data/kanet"
other=q1w2e3r4t5y6u7i8o9p0
py plant "$work" "$other"
start_program
answer_resume n run3
# The ended job's message lists who was mailed and who was not.
message_then_close run3-declined
check "run3-declined: the job ended" "[ \"\$(count_in_log '$(lang 2585)')\" -ge 1 ]"
stop_program
py host "$work" kept "$other"
py mailed "$work" "$work/expected.txt" 0
py log "$home" L1 2593 2585
check "run 3: the declined job is forgotten" "! test -f '$home/web/upl/sendjob.rec'"

# ---- run 4: a new send; its clean-up leaves the other job protected
start_program
send_letter again
end_then_close run4 'Status: 9 ' 2
stop_program
py mailed "$work" "$work/expected.txt" 1
py host "$work" kept "$other"
py log "$home" L1 2598

if [ "$failures" -ne 0 ]; then
  cat "$work/out.log" "$home/ltrs/L1/send.log" 2>/dev/null; echo "$failures check(s) failed"; exit 1
fi
echo "all checks passed"
