#!/usr/bin/env bash
# A whole send by the real program under an X server of its own, driven by
# keys, against servers on 127.0.0.1: pyftpdlib (FTP), lighttpd running the
# uploaded start script as CGI, and a capture mailer. The internet settings
# (written to aim at those servers) get the FTP password typed into their
# dialog, and its question about the empty alternative subject is answered
# No; Ctrl+E opens the send window, the letter is chosen, Send and the
# confirmation are pressed and the transfer window runs until it closes.
# Then each of the twelve addresses (two batches) has exactly one mail whose
# body is the page, the send log shows steps 1 to 9, sav holds the finished
# job and the script folder on the server holds no job file. The program, the X server and the servers are
# always stopped. QP_SHOT=<file.png> keeps a picture of the transfer window.
set -uo pipefail
# lighttpd, vsftpd and apache2 wherever Debian puts them, for any user.
. "$(dirname "$0")/server_programs.sh"
# Its tools, folders and clean-up (tests/e2e/gui_send.sh).
. "$(dirname "$0")/gui_send.sh"
gui_send_setup transport-program

# The X server, the servers, the program folder and the fixture.
gui_send_start transport_program.py
# The register and M1 chosen, and a quick list of six more, one of them an
# address of the register again: twelve distinct addresses, two batches of ten.
quick=(anna@example.org q1@example.net q2@example.net q3@example.net q4@example.net q5@example.net q6@example.net)
{
  printf '[ISM]\r\n003=1\r\n004=1\r\n005=1\r\n100=1\r\n101=M1.mlst\r\n100000=%d\r\n' "${#quick[@]}"
  for i in "${!quick[@]}"; do printf '%d=%s\r\n' $((100001 + i)) "${quick[$i]}"; done
} > "$home/data/ism.def"
printf '%s\n' anna@example.org bo@example.org cecilia@example.org \
  f1@example.org f2@example.org f3@example.org "${quick[@]:1}" > "$work/expected.txt"
# The server settings, without the password: that is typed into the dialog.
printf '[FTP]\r\n00=127.0.0.1\r\n01=%s\r\n02=tester\r\n03=\r\n04=/\r\n05=news\r\n06=/cgi-bin/\r\n07=755\r\n08=http://127.0.0.1:%s/\r\n09=#!/usr/bin/perl\r\n10=%s\r\n11=10\r\n12=0\r\n13=editor@example.com\r\n14=\r\nP=1\r\nDb=1\r\n' \
  "$FTP_PORT" "$WEB_PORT" "$MAILER" > "$home/data/kanet"

failures=0
check() { if eval "$2"; then echo "ok     $1"; else echo "FAILED $1"; failures=$((failures + 1)); fi; }
fail_out() {
  echo "FAILED $1"
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
  cat "$work/out.log" "$work/error.log" 2>/dev/null
  exit 1
}

"$program" >"$work/out.log" 2>&1 &
pid=$!
win="$(wait_window 60 'Tarnvik')" || fail_out "the main window did not show"
# The X server has no window manager: focus, not activate.
focus "$win"

# The internet settings: the password saved (gui_send.sh).
gui_save_password
check "the password went into kanet protected" \
  "grep -q \$'^03={QP1}' '$home/data/kanet' && ! grep -q 'secret pw' '$home/data/kanet'"

# The send window opens with the letter list focused: Down chooses the
# letter, and three steps back from the list is the Send button.
focus "$win"
keys ctrl+e
wait_window 30 'Send by e-mail' >/dev/null || fail_out "the send window did not open"
focus "$win"
keys Down
keys shift+Tab shift+Tab shift+Tab space
# The confirmation opens on the subject line; Send is one step back (Return
# would be Cancel).
confirm="$(wait_window 30 '^Send the letter\?$')" || fail_out "the send window did not ask to confirm"
focus "$confirm"
keys shift+Tab space
transfer="$(wait_window 60 '^Divududezo$')" || fail_out "the transfer window did not open"
# A picture while the mails go out.
wait_for 120 grep -q 'Status: 7 ' "$home/ltrs/L1/send.log"
import -window root "$work/transfer.png" 2>/dev/null
[ -n "${QP_SHOT:-}" ] && cp "$work/transfer.png" "$QP_SHOT"
# The window keeps the outcome until it is closed: Return presses Close once
# the job has ended.
wait_for 240 grep -q 'Status: 9 ' "$home/ltrs/L1/send.log" || fail_out "the send did not end"
for _ in $(seq 1 60); do
  no_window '^Divududezo$' && break
  focus "$transfer"; xdotool key Return; sleep 1
done
no_window '^Divududezo$' || fail_out "the transfer window did not close"

kill -TERM "$pid"
wait_for 30 eval "! kill -0 $pid 2>/dev/null"
check "the program ended by itself" "! kill -0 $pid 2>/dev/null"
pid=""
/usr/bin/python3 "$here/transport_program.py" check "$work" "$home" L1 "$work/expected.txt" 'Spring letter' \
  || failures=$((failures + 1))
if [ "$failures" -ne 0 ]; then
  cat "$work/out.log" "$work/error.log" 2>/dev/null; echo "$failures check(s) failed"; exit 1
fi
echo "all checks passed"
