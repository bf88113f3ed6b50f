# Sourced by the scripts that drive a whole send in the real program under
# an X server of its own, against the servers a Python helper of this folder
# runs on 127.0.0.1 (FTP, lighttpd running the start script, a capture
# mailer). QP_SOURCE_DIR and QP_BINARY_DIR must be set.
#
# gui_send_setup <name>: checks the tools, sets here (this folder), program,
# driver (the send-preparation driver) and work (/tmp/qp-<name>.XXXXXX), and
# makes sure that when the script ends, however it ends, the program ($pid),
# the servers' helper ($servers_pid), any server it could not stop itself
# (ftpd.pid and lighttpd.pid in the work folder) and the X server
# ($xvfb_pid) are stopped and the work folder removed.
gui_send_setup() {
  : "${QP_SOURCE_DIR:?}" "${QP_BINARY_DIR:?}"
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  program="$QP_BINARY_DIR/app/quillpost"
  driver="$QP_BINARY_DIR/tests/sending/sendprep_driver"
  local tool
  for tool in Xvfb xdotool import lighttpd; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
  done
  work="$(mktemp -d "/tmp/qp-$1.XXXXXX")"
  xvfb_pid="" pid="" servers_pid=""
  trap stop_gui_send EXIT
}

stop_gui_send() {
  local f
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  if [ -n "$servers_pid" ]; then
    kill "$servers_pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$servers_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  for f in "$work/ftpd.pid" "$work/lighttpd.pid"; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}

# gui_send_start <helper.py>: an X server of the script's own (xserver.sh),
# the helper's servers (`<helper.py> serve <work>`, their ports read from
# servers.env) and the program folder $home: the shipped data and sounds,
# sounds off, and the driver's fixture (the letter L1, a register of three
# addresses and the list M1 of three). Exports what the program reads.
gui_send_start() {
  . "$here/xserver.sh"
  start_xserver "$work" || { echo "FAIL: no X server"; exit 1; }

  /usr/bin/python3 "$here/$1" serve "$work" >"$work/servers.log" 2>&1 &
  servers_pid=$!
  wait_for 30 test -f "$work/servers.env" || { cat "$work/servers.log"; echo "the servers did not start"; exit 1; }
  . "$work/servers.env"

  home="$work/home"
  mkdir -p "$home"
  cp -r "$QP_SOURCE_DIR/data" "$QP_SOURCE_DIR/aud" "$home/"
  sed -i -e 's/^NoPlay=.*\r$/NoPlay=1\r/' "$home/data/let.in"
  export QUILLPOST_HOME="$home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
  "$driver" fixture 2>/dev/null || { echo "no fixture"; exit 1; }
}

# What the scripts that answer the transfer window's messages share. They
# define keys, focus, fail_out and, for the pictures, $work.
#
# two_windows: the transfer window and a message box over it (both carry
# the program's title) are on screen.
two_windows() { [ "$(xdotool search --onlyvisible --name '^Divududezo$' 2>/dev/null | wc -l)" -ge 2 ]; }
# shot <name>: a picture of the screen as <name>.png (also in QP_SHOT_DIR).
shot() {
  import -window root "$work/$1.png" 2>/dev/null
  [ -n "${QP_SHOT_DIR:-}" ] && mkdir -p "$QP_SHOT_DIR" && cp "$work/$1.png" "$QP_SHOT_DIR/"
}
# gui_message <name> <code> <keys...>: waits for the message with that
# language code in the program's message log ($messages) and its box over
# the transfer window, keeps a picture as <name>.png, sets $message to its
# text (line breaks as " | ") and answers it with the keys.
gui_message() {
  local name=$1 code=$2 w box=""
  shift 2
  transfer="$(wait_window 60 '^Divududezo$')" || fail_out "$name: the transfer window did not open"
  wait_for 300 grep -q "^$code"$'\t' "$messages" || fail_out "$name: no message $code"
  message="$(grep "^$code"$'\t' "$messages" | tail -1 | cut -f2-)"
  wait_for 30 two_windows || fail_out "$name: the message box did not show"
  for w in $(xdotool search --onlyvisible --name '^Divududezo$'); do [ "$w" != "$transfer" ] && box="$w"; done
  focus "$box"
  shot "$name"
  keys "$@"
  wait_for 10 eval '! two_windows'
}
# gui_close_transfer <name>: keeps a picture of the transfer window's last
# status as <name>-end.png, then presses its Close (Return) until it is gone:
# it stays open after the job until the user closes it.
gui_close_transfer() {
  local i
  shot "$1-end"
  for i in $(seq 1 60); do
    no_window '^Divududezo$' && return 0
    focus "$transfer"; xdotool key Return
    wait_for 1 no_window '^Divududezo$' && return 0
  done
  fail_out "$1: the transfer window did not close"
}
# gui_save_password: in the internet settings, the FTP password typed into
# its box (the fourth) and Return for Save; the alternative subject line is
# empty, and the question whether to fill it in is answered No (n).
gui_save_password() {
  keys alt+p i
  dialog="$(wait_window 30 '^Internet settings$')" || fail_out "the internet settings did not open"
  focus "$dialog"
  keys Tab Tab Tab
  xdotool type --delay 40 'secret pw'; keys Return
  question="$(wait_window 20 '^Kestrum$')" || fail_out "no question about the empty subject line"
  focus "$question"
  keys n
  wait_for 20 no_window '^Internet settings$' || fail_out "the internet settings did not close"
}
