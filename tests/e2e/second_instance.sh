#!/usr/bin/env bash
# One program per program folder: the real program runs under an X server of
# its own; a second start on the same folder shows its message box and ends
# by itself once the box is closed, without changing any file of the folder.
# Then the first program is killed (no farewell, no clean-up): the next start
# on the folder runs as usual, since the hold went with the process.
# QP_SHOT=<file.png> keeps a picture of the message box.
set -uo pipefail
: "${QP_SOURCE_DIR:?}" "${QP_BINARY_DIR:?}"
program="$QP_BINARY_DIR/app/quillpost"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
work="$(mktemp -d /tmp/qp-second-instance.XXXXXX)"
xvfb_pid="" first="" second="" third=""
cleanup() {
  for p in $first $second $third; do kill -9 "$p" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The id of a visible window of process $1, once there is one (up to $2 seconds).
window_of() {
  local id
  for _ in $(seq 1 $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Every file of the folder with its size, time and checksum.
snapshot() {
  (cd "$1" && find . -printf '%p %y %s %T@\n' | sort && find . -type f -print0 | sort -z | xargs -0 md5sum)
}

# An X server of our own (tests/e2e/xserver.sh).
. "$QP_SOURCE_DIR/tests/e2e/xserver.sh"
start_xserver "$work" || { echo "FAIL: no X server"; exit 1; }

home="$work/home"
mkdir -p "$home" "$work/out"
cp -r "$QP_SOURCE_DIR/data" "$QP_SOURCE_DIR/aud" "$home/"
sed -i -e 's/^NoPlay=.*\r$/NoPlay=1\r/' -e 's/^NoFly=.*\r$/NoFly=1\r/' "$home/data/let.in"
export QUILLPOST_HOME="$home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb

failures=0
check() { if eval "$2"; then echo "ok     $1"; else echo "FAILED $1"; failures=$((failures + 1)); fi; }

"$program" >"$work/out/first.log" 2>&1 &
first=$!
main=$(window_of "$first" 60) || { cat "$work/out/first.log"; echo "FAILED the first program showed no window"; exit 1; }
# The start-up work ends with the used-ID list.
check "the first program finished its start" 'wait_for 30 test -f "$home/data/usedid"'
main_name="$(xdotool getwindowname "$main")"
before="$(snapshot "$home")"

"$program" >"$work/out/second.log" 2>&1 &
second=$!
box=$(window_of "$second" 60)
check "the second start shows a window of its own" '[ -n "$box" ]'
if [ -n "$box" ]; then
  check "it is a message box, not a main window" '[ "$(xdotool getwindowname "$box")" != "$main_name" ]'
  import -window "$box" "$work/out/box.png" 2>/dev/null
  [ -n "${QP_SHOT:-}" ] && cp "$work/out/box.png" "$QP_SHOT"
  check "the box was photographed" '[ -s "$work/out/box.png" ]'
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key --window "$box" Return
fi
wait_for 30 eval '! kill -0 "$second" 2>/dev/null'
check "the second program ended by itself" '! kill -0 "$second" 2>/dev/null'
wait "$second" 2>/dev/null; rc=$?
second=""
check "it ended with a status that says it did not run ($rc)" '[ "$rc" -ne 0 ]'
after="$(snapshot "$home")"
check "no file of the program folder changed" '[ "$before" = "$after" ]'
[ "$before" = "$after" ] || diff <(echo "$before") <(echo "$after") | head -20
check "the first program still runs" 'kill -0 "$first" 2>/dev/null'

# A crash of the first program leaves no hold behind.
kill -9 "$first"; wait "$first" 2>/dev/null; first=""
"$program" >"$work/out/third.log" 2>&1 &
third=$!
started=$(window_of "$third" 60)
check "after a crash the next start runs" '[ -n "$started" ] && kill -0 "$third" 2>/dev/null'
check "and shows the main window (no message)" '[ -n "$started" ] && [ "$(xdotool getwindowname "$started")" = "$main_name" ]'
kill -TERM "$third" 2>/dev/null
wait_for 30 eval '! kill -0 "$third" 2>/dev/null'
third=""

[ $failures -eq 0 ] || { cat "$work/out/"*.log; echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
