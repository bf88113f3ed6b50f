#!/usr/bin/env bash
# The real program under an X server of its own, driven by keys: Ctrl+E
# opens the send window, a letter is chosen, and ending
# the program (SIGTERM) writes ism.def (the register and the list read
# through the subscriber code still chosen), the merged address book and the
# letter's template, edition and subject; the internet settings save kanet
# with the password protected and nowhere in clear. The program and the X
# server are always stopped.
set -uo pipefail
: "${QP_SOURCE_DIR:?}" "${QP_BINARY_DIR:?}"
program="$QP_BINARY_DIR/app/quillpost"
driver="$QP_BINARY_DIR/tests/sending/sendprep_driver"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
work="$(mktemp -d /tmp/qp-program.XXXXXX)"
xvfb_pid="" pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# An X server of our own (tests/e2e/xserver.sh).
. "$QP_SOURCE_DIR/tests/e2e/xserver.sh"
start_xserver "$work" || { echo "FAIL: no X server"; exit 1; }

home="$work/home"
mkdir -p "$home"
cp -r "$QP_SOURCE_DIR/data" "$QP_SOURCE_DIR/aud" "$home/"
sed -i -e 's/^NoPlay=.*\r$/NoPlay=1\r/' "$home/data/let.in"
export QUILLPOST_HOME="$home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
"$driver" fixture 2>/dev/null || { echo "no fixture"; exit 1; }
# The sources of an earlier opening: the register, the list M1 (both read
# through the subscriber code, so they come back only when the program gives
# the send window its readers) and one quick-list address.
printf '[ISM]\r\n003=1\r\n004=1\r\n005=1\r\n100=1\r\n101=M1.mlst\r\n100000=1\r\n100001=dora@example.org\r\n' \
  > "$home/data/ism.def"

failures=0
check() { if eval "$2"; then echo "ok     $1"; else echo "FAILED $1"; failures=$((failures + 1)); fi; }

"$program" >"$work/out.log" 2>&1 &
pid=$!
win="$(wait_window 60 '^Tarnvik')" || { cat "$work/out.log"; echo "the main window did not show"; exit 1; }
focus "$win"

# The internet settings: every setting a send needs typed, OK, No to the
# questions about the fields left blank (access rights, alternative subject),
# until the settings close.
keys alt+p i
dialog="$(wait_window 30 '^Internet settings$')" || { echo "the internet settings did not open"; exit 1; }
focus "$dialog"
xdotool type --delay 40 'ftp.example.org'; keys Tab Tab
xdotool type --delay 40 'news'; keys Tab
xdotool type --delay 40 'Pw-only-in-the-box'; keys Tab
xdotool type --delay 40 '/'; keys Tab
xdotool type --delay 40 'news'; keys Tab
xdotool type --delay 40 '/cgi-bin/'; keys Tab Tab Tab ctrl+a
xdotool type --delay 40 'http://www.example.org/'; keys Tab
xdotool type --delay 40 '/usr/bin/perl'; keys Tab
xdotool type --delay 40 '/usr/sbin/sendmail'; keys Tab Tab Tab
xdotool type --delay 40 'news@example.org'; keys Return
for _ in $(seq 1 300); do
  xdotool search --onlyvisible --name '^Internet settings$' >/dev/null 2>&1 || break
  question="$(xdotool search --onlyvisible --name '^Kestrum$' 2>/dev/null | head -1)"
  if [ -n "$question" ]; then
    focus "$question" && keys n
    # Answered: this question is gone (the next, if any, is a window of its own).
    for _ in $(seq 1 100); do
      xdotool search --onlyvisible --name '^Kestrum$' 2>/dev/null | grep -qx "$question" || break
      sleep 0.1
    done
  fi
  sleep 0.1
done
check "internet settings saved kanet with the password protected" \
  "grep -q \$'^03={QP1}' '$home/data/kanet' 2>/dev/null && grep -q '^00=ftp.example.org' '$home/data/kanet'"
check "no file of the program folder holds the password in clear" \
  "! grep -rq 'Pw-only-in-the-box' '$home'"
check "the key file is the user's own, 0600" \
  "[ \"\$(stat -c %a '$work/config/quillpost/ftp.key' 2>/dev/null)\" = 600 ]"

# The send window: the first letter chosen in its list.
focus "$win"
keys ctrl+e
wait_window 30 'Send by e-mail' >/dev/null || { echo "the send window did not open"; exit 1; }
focus "$win"
# The letter is chosen when the window shows it (its articles fill the list).
shown() { import -window "$win" rgb:- 2>/dev/null | md5sum; }
# First the opened window as it settles (two pictures alike), then the key.
before="$(shown)"
for _ in $(seq 1 100); do now="$(shown)"; [ "$now" = "$before" ] && break; before="$now"; done
keys Down
for _ in $(seq 1 100); do [ "$(shown)" != "$before" ] && break; sleep 0.1; done
[ -n "${QP_SHOT:-}" ] && import -window root "$QP_SHOT"
kill -TERM "$pid"
for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
check "the program ended by itself" "! kill -0 $pid 2>/dev/null"
pid=""
check "ism.def names the chosen letter" "grep -q \$'^000=L1\\r\$' '$home/data/ism.def' 2>/dev/null"
check "the register and the list M1 stay chosen" \
  "grep -q \$'^003=1\\r\$' '$home/data/ism.def' && grep -q \$'^101=M1.mlst\\r\$' '$home/data/ism.def'"
check "the quick list went into the address book" \
  "[ \"\$(cat '$home/data/addrbook' 2>/dev/null)\" = \$'\\005dora@example.org\\005\\r' ]"
index="$(tr '\005' '\n' < "$home/ltrs/L1/indx.i" 2>/dev/null)"
check "the letter's template, edition and subject are stored" \
  "printf '%s' \"\$index\" | grep -q '^DefTempla=fixture' && printf '%s' \"\$index\" | grep -q '^Edition=Edition - ' && printf '%s' \"\$index\" | grep -q '^MailSubject=Spring letter'"
if [ "$failures" -ne 0 ]; then
  cat "$home/data/ism.def" "$work/out.log" 2>/dev/null; echo "$failures check(s) failed"; exit 1
fi
echo "all checks passed"
