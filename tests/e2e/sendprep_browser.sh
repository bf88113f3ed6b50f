#!/usr/bin/env bash
# The preview page as the user's browser shows it: the letter preview's Show
# builds the test page and opens it through the shell opener; xdg-open hands
# it to $BROWSER, here Debian's chromium without a window, which writes the
# page's DOM and a screenshot. Checked: the captions in order, every picture
# loaded (one with "&" in its name), the credit line, article HTML rendered
# as HTML. The X server and the browser are always stopped.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"
driver="$QP_BINARY_DIR/tests/sending/sendprep_driver"
for tool in Xvfb xdotool xdg-open chromium convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool (make test-deps)"; exit 1; }
done
work="$(mktemp -d /tmp/qp-preview.XXXXXX)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ -f "$work/browser.pid" ]; then kill "$(cat "$work/browser.pid")" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of our own (tests/e2e/xserver.sh).
. "$QP_SOURCE_DIR/tests/e2e/xserver.sh"
start_xserver "$work" 1024x768x24 || { echo "FAIL: no X server"; exit 1; }
display=$DISPLAY

mkdir -p "$work/home" "$work/share" "$work/config"
cp -r "$QP_SOURCE_DIR/data" "$work/home/"
cat >"$work/browser.sh" <<SH
#!/bin/sh
echo \$\$ > '$work/browser.pid'
printf '%s\n' "\$1" > '$work/opened.txt'
flags="--headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir=$work/chrome"
chromium \$flags --dump-dom "\$1" > '$work/dom.html' 2>'$work/chromium.log'
chromium \$flags --window-size=1000,1400 --screenshot='$work/shot.png' "\$1" >>'$work/chromium.log' 2>&1
: > '$work/done'
SH
chmod +x "$work/browser.sh"

# xdg-open finds no desktop handler in these empty folders and takes $BROWSER.
env DISPLAY="$display" QT_QPA_PLATFORM=xcb QUILLPOST_HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/share" XDG_DATA_DIRS="$work/share" BROWSER="$work/browser.sh" \
  "$driver" preview 2>"$work/driver.log" || { cat "$work/driver.log"; echo "FAILED the preview"; exit 1; }
for _ in $(seq 1 600); do [ -e "$work/done" ] && break; sleep 0.1; done

failures=0
check() { if eval "$2"; then echo "ok     $1"; else echo "FAILED $1"; failures=$((failures + 1)); fi; }
check "the shell opener handed the page to the browser" \
  "grep -q '^file://.*/web/test/index.html\$' '$work/opened.txt' 2>/dev/null"
[ -e "$work/done" ] || { cat "$work/chromium.log" 2>/dev/null; echo "the browser did not finish"; exit 1; }
dom="$(tr -d '\r\n' < "$work/dom.html")"
check "captions in order" \
  "printf '%s' \"\$dom\" | grep -qi 'Spring <b>news</b>.*Second [0-9-]*</H2>.*Third</H2>.*Last: Third'"
check "article HTML rendered as HTML (an element, not text)" \
  "printf '%s' \"\$dom\" | grep -q '<h1 class=\"c\">Spring <b>news</b></h1>'"
check "credit line" "printf '%s' \"\$dom\" | grep -q 'Produced and sent with <a '"
check "the picture with & in its name is on the page" "printf '%s' \"\$dom\" | grep -q 'src=\"lead&amp;1.png\"'"
colours="$(convert "$work/shot.png" -format %c histogram:info:- 2>/dev/null)"
check "the article picture with & in its name was loaded (blue)" \
  "printf '%s' \"\$colours\" | grep -qi '#0000FF'"
check "the article picture that replaces a template picture was loaded (green)" \
  "printf '%s' \"\$colours\" | grep -qi '#00FF00'"
check "three pictures on the page, all of them files shown above" \
  "[ \"\$(printf '%s' \"\$dom\" | grep -o '<img ' | wc -l)\" -eq 3 ]"
if [ "$failures" -ne 0 ]; then
  cat "$work/dom.html" 2>/dev/null | head -c 3000; echo "$failures check(s) failed"; exit 1
fi
echo "all checks passed"
