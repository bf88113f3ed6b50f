#!/usr/bin/env bash
# The letters by keyboard, in the real program on its own X display: Ctrl+N,
# a name and Enter, a caption and Enter make a letter from the template that
# let.in remembers; Ctrl+R and Enter move the new article into the trash;
# SIGTERM then ends the program with status 0 and without a question.
set -uo pipefail
: "${QP_SOURCE_DIR:?}" "${QP_BINARY_DIR:?}"
program="$QP_BINARY_DIR/app/quillpost"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
for tool in Xvfb xdotool python3; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

home=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# An X server of our own (tests/e2e/xserver.sh).
. "$QP_SOURCE_DIR/tests/e2e/xserver.sh"
start_xserver "$home" || { echo "FAIL: no X server"; exit 1; }

# The program folder: shipped data, a template remembered in let.in, kanet.
cp -r "$QP_SOURCE_DIR/data" "$QP_SOURCE_DIR/aud" "$home/"
sed -i -e 's/^NoPlay=.*\r$/NoPlay=1\r/' -e 's/^NoFly=.*\r$/NoFly=1\r/' "$home/data/let.in"
printf '\r\n[LP]\r\nTmpl=Plain\r\n' >>"$home/data/let.in"
mkdir -p "$home/mod/Plain" "$home/mod/Other"
printf '[ImgB]\r\nFBld1=1\r\nFBld3=0\r\nFIta4=1\r\nFSiz1=20\r\nFName=1\r\nF1bgc=16777215\r\nF2bgc=15790320\r\nF2transp=0\r\nF3transp=1\r\nBcapfc=128\r\nImaLnk=1\r\nFDW=400\r\nSDW=1200\r\n' \
    >"$home/mod/Plain/set.inf"
printf '[ImgB]\r\nFName=0\r\n' >"$home/mod/Other/set.inf"
printf '[FTP]\r\n08=www.example.org\r\n' >"$home/data/kanet"

QUILLPOST_HOME=$home XDG_CONFIG_HOME=$home/.config "$program" >"$home/out.log" 2>&1 &
program_pid=$!

# wait_window <exact title>: the ID of a visible window of the program with
# that title, other than the main window. (--all: without it xdotool takes a
# window that meets any one condition, so every window of the program would do.)
wait_window() {
    local w
    for _ in $(seq 150); do
        for w in $(xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null); do
            [ "$w" = "${main:-}" ] || { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
# keys <window> <xdotool key arguments...>: once the window has the keyboard
# (a busy machine can take a while to hand it over), type.
keys() {
    local w=$1; shift
    for _ in $(seq 100); do
        xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w" 2>/dev/null
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ] && break
        sleep 0.1
    done
    xdotool "$@"
}

for _ in $(seq 100); do [ -f "$home/data/usedid" ] && break; sleep 0.1; done
main=$(wait_window "Tarnvik Divududezo") || { fail "the main window did not show"; exit 1; }

# Ctrl+N: the letter control opens the new-letter dialog at once.
keys "$main" key ctrl+n
dialog=$(wait_window "New letter") || { fail "no new-letter dialog after Ctrl+N"; cat "$home/out.log"; exit 1; }
keys "$dialog" type --delay 20 "Keyboard letter"
keys "$dialog" key Return

# The letter opens in the editor, which offers the new-article dialog.
article=$(wait_window "New article") || { fail "no new-article dialog"; exit 1; }
keys "$article" type --delay 20 "Typed caption"
keys "$article" key Return
for _ in $(seq 150); do ls "$home"/ltrs/*/*.news >/dev/null 2>&1 && break; sleep 0.1; done

letter_dir=$(find "$home/ltrs" -mindepth 1 -maxdepth 1 -type d ! -name LtrBin | head -1)
[ -n "$letter_dir" ] || { fail "no letter folder was made"; exit 1; }
article_file=$(ls "$letter_dir"/*.news 2>/dev/null | head -1)
[ -n "$article_file" ] || { fail "no article file in $letter_dir"; exit 1; }
# The article file comes first, then its place in the letter's order.
article_id=$(basename "$article_file" .news)
for _ in $(seq 150); do
    grep -qaF "AOrd=$article_id" "$letter_dir/indx.i" 2>/dev/null && break
    sleep 0.1
done
cp "$article_file" "$home/article.before"

python3 - "$letter_dir" "$article_file" <<'PY' || failures=$((failures + 1))
import os, sys
letter_dir, article_file = sys.argv[1], sys.argv[2]
def records(path):
    text = open(path, 'rb').read().decode('cp1252')
    assert text.endswith('\r\n'), path + ' does not end with CR LF'
    out = []
    for part in text[:-2].split('\x05'):
        if '=' in part:
            k, v = part.split('=', 1)
            out.append((k, v))
    return out
index = dict(reversed(records(os.path.join(letter_dir, 'indx.i'))))
expected = {'Name': 'Keyboard letter', 'DefTempla': 'Plain', 'B0': '1', 'B2': '0', 'I3': '1', 'CFS': '3',
            'FN': '1', 'picBgr0': '15790320', 'picBgr3': '16777215', 'ForeC0': '128', 'AHREFAuto': '1',
            'AHREF': 'www.example.org', 'DefLSInet': '400', 'DefLSPrnt': '1200'}
bad = [f'{k}={index.get(k)!r} (wanted {v!r})' for k, v in expected.items() if index.get(k) != v]
article_id = os.path.basename(article_file)[:-5]
if index.get('AOrd') != article_id + '\x03':
    bad.append(f'AOrd={index.get("AOrd")!r}')
art = records(article_file)
keys = [k for k, _ in art]
if keys != ['ID', 'OrigDate', 'Date', 'Time', 'Prea', 'Txt0', 'Txt1', 'Txt2', 'NetIma', 'PrnIma', 'ImaTxt', 'Parent']:
    bad.append(f'article records {keys}')
values = dict(art)
if values.get('Txt0') != 'Typed caption' or values.get('Parent') != os.path.basename(letter_dir) \
        or values.get('ID') != article_id:
    bad.append(f'article values {values}')
for b in bad:
    print('FAIL:', b)
sys.exit(1 if bad else 0)
PY

# Ctrl+R in the editor and Enter on its question: the article goes to the trash.
keys "$main" key ctrl+r
question=$(wait_window "Kestrum") || fail "no question after Ctrl+R"
[ -n "${question:-}" ] && keys "$question" key Return
name=$(basename "$article_file")
for _ in $(seq 150); do [ -f "$home/ltrs/LtrBin/$name" ] && break; sleep 0.1; done
[ -f "$home/ltrs/LtrBin/$name" ] || fail "the article is not in the trash"
[ -f "$article_file" ] && fail "the article is still in its letter"
cmp -s "$home/article.before" "$home/ltrs/LtrBin/$name" || fail "the article changed on its way to the trash"
python3 - "$home/ltrs/LtrBin/indx.i" "$letter_dir/indx.i" "${name%.news}" <<'PY' || failures=$((failures + 1))
import sys
def value(path, key):
    text = open(path, 'rb').read().decode('cp1252')
    start = text.find('\x05' + key + '=')
    if start < 0:
        return None
    start += len(key) + 2
    return text[start:text.find('\x05', start)]
trash, letter, article = sys.argv[1], sys.argv[2], sys.argv[3]
ok = value(trash, 'AOrd') == article + '\x03' and value(letter, 'AOrd') == ''
if not ok:
    print('FAIL: AOrd trash', repr(value(trash, 'AOrd')), 'letter', repr(value(letter, 'AOrd')))
sys.exit(0 if ok else 1)
PY

# SIGTERM: the program ends by itself, asking nothing.
kill -TERM "$program_pid"
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then
    fail "still running 10 s after SIGTERM"
    xdotool search --all --onlyvisible --pid "$program_pid" --name . getwindowname %@ 2>/dev/null
else
    wait "$program_pid"; rc=$?
    program_pid=""
    [ $rc -eq 0 ] || fail "exit status $rc"
fi

if [ $failures -ne 0 ]; then
    echo "--- program output"; cat "$home/out.log"
    exit 1
fi
echo "letters by keyboard: passed"
