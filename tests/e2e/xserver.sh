# Sourced by the end-to-end scripts: an X server of the script's own, and
# the waits and keys that drive a program in it.
#
# start_xserver <folder> [geometry]: Xvfb picks a free display number itself
# (-displayfd) and writes it to <folder>/xvfb.display, so scripts running at
# the same time never take one display between them. Sets xvfb_pid and
# DISPLAY and returns once the server answers; on failure prints Xvfb's log
# and returns 1. The caller stops the server (kill "$xvfb_pid").
start_xserver() {
  local folder=$1 geometry=${2:-1280x1024x24} number=""
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp \
    3>"$folder/xvfb.display" >"$folder/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 150); do
    # The number is complete once its line has ended.
    if [ "$(wc -l <"$folder/xvfb.display")" -ge 1 ]; then
      number=$(tr -dc '0-9' <"$folder/xvfb.display")
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    cat "$folder/xvfb.log"
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
    return 1
  fi
  export DISPLAY=":$number"
  for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  cat "$folder/xvfb.log"
  return 1
}

# wait_for <seconds> <command...>: waits up to that long for the command to
# succeed.
wait_for() {
  local limit=$(($1 * 10)); shift
  for _ in $(seq 1 "$limit"); do "$@" && return 0; sleep 0.1; done
  return 1
}
# wait_window <seconds> <pattern>: waits up to that long for a window whose
# name matches to show; prints its id.
wait_window() {
  timeout "$1" xdotool search --sync --onlyvisible --limit 1 --name "$2" 2>/dev/null
}
# no_window <pattern>: no visible window's name matches.
no_window() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# keys <key...>: types keys into the focused window, paced for the program.
keys() { xdotool key --delay 120 "$@"; }
# focus <window>: gives the window the keyboard (the X server has no window
# manager) and waits until it has it.
focus() {
  for _ in $(seq 1 100); do
    xdotool windowfocus --sync "$1" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
