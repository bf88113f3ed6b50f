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
