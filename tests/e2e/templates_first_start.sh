#!/usr/bin/env bash
# The program laid out as installed (bin/quillpost beside
# share/quillpost/{data,aud,mod}) starts with an empty per-user folder, fills
# it with the shipped data, sounds and templates (the template unchanged), and
# ends when the system asks it to (SIGTERM).
set -uo pipefail
: "${QP_SOURCE_DIR:?}" "${QP_BINARY_DIR:?}"
program="$QP_BINARY_DIR/app/quillpost"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/prefix/bin" "$scratch/prefix/share/quillpost" "$scratch/home"
cp "$program" "$scratch/prefix/bin/quillpost"
for d in data aud mod; do
    cp -r "$QP_SOURCE_DIR/$d" "$scratch/prefix/share/quillpost/$d"
done
# Quiet start and end, so the farewell is short.
sed -i -e 's/^NoPlay=.*\r$/NoPlay=1\r/' "$scratch/prefix/share/quillpost/data/let.in"

user="$scratch/home/.local/share/quillpost"
env -u QUILLPOST_HOME HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" \
    XDG_CONFIG_HOME="$scratch/home/.config" QT_QPA_PLATFORM=offscreen \
    "$scratch/prefix/bin/quillpost" >"$scratch/out.log" 2>&1 &
pid=$!

# Started when its start-up work is done: the used-ID list rebuilt and, last,
# the program folder kept in the per-user store.
waited=0
while { [ ! -f "$user/data/usedid" ] || ! grep -rqF "$user" "$scratch/home/.config" 2>/dev/null; } \
      && [ $waited -lt 300 ]; do
    sleep 0.1; waited=$((waited + 1))
done
kill -0 $pid 2>/dev/null || fail "the program is not running after its start"

[ -f "$user/data/english.lng" ] || fail "data was not copied into the per-user folder"
[ -f "$user/data/tvtdef/Default.drft" ] || fail "the default draft was not copied"
[ -f "$user/data/tvotmpl/p1" ] || fail "the page sources were not copied"
[ -f "$user/aud/tvoaud" ] || fail "aud was not copied"
if [ -d "$user/mod/Standard" ]; then
    diff -r "$QP_SOURCE_DIR/mod/Standard" "$user/mod/Standard" >/dev/null \
        || fail "mod/Standard differs from the shipped template"
else
    fail "mod/Standard was not copied"
fi

kill -TERM $pid
t=0
while kill -0 $pid 2>/dev/null && [ $t -lt 100 ]; do
    sleep 0.1; t=$((t + 1))
done
if kill -0 $pid 2>/dev/null; then
    fail "still running 10 s after SIGTERM"
    kill -KILL $pid
fi
wait $pid
rc=$?
[ $rc -eq 0 ] || { fail "exit status $rc"; cat "$scratch/out.log"; }

if [ $failures -eq 0 ]; then echo "passed"; else echo "$failures failures"; fi
[ $failures -eq 0 ]
