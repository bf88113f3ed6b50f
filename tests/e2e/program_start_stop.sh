#!/usr/bin/env bash
# The program starts in an empty copy of the shipped data and sounds, makes
# its folders and files, and ends by itself through the logo's farewell when
# the system asks it to (SIGTERM, SIGHUP) - with sounds on (the farewell waits
# for the close sound even where no audio device exists) and with sounds off.
set -uo pipefail
: "${QP_SOURCE_DIR:?}" "${QP_BINARY_DIR:?}"
program="$QP_BINARY_DIR/app/quillpost"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

failures=0   # problems in the run going on
passed=0
failed=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run <name> <signal> <NoPlay> <NoFly> <least seconds the farewell takes>
run() {
    local name=$1 signal=$2 noplay=$3 nofly=$4 least=$5
    failures=0
    local home
    home=$(mktemp -d)
    cp -r "$QP_SOURCE_DIR/data" "$QP_SOURCE_DIR/aud" "$home/"
    # The shipped let.in with the sound switches of this run.
    sed -i -e "s/^NoPlay=.*\r\$/NoPlay=$noplay\r/" -e "s/^NoFly=.*\r\$/NoFly=$nofly\r/" "$home/data/let.in"
    grep -q "^NoPlay=$noplay" "$home/data/let.in" || fail "$name: could not set NoPlay"

    QUILLPOST_HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen \
        "$program" >"$home/out.log" 2>&1 &
    local pid=$!

    # Started when its start-up work is done: the used-ID list rebuilt and,
    # last, the program folder kept in the per-user store. (A signal that
    # comes earlier is served once the event loop runs.)
    local waited=0
    while { [ ! -f "$home/data/usedid" ] || ! grep -rqF "$home" "$home/.config" 2>/dev/null; } \
          && [ $waited -lt 300 ]; do
        sleep 0.1; waited=$((waited + 1))
    done
    kill -0 $pid 2>/dev/null || fail "$name: the program is not running after its start"

    for d in ltrs ltrs/LtrBin data/tvttemp data/tvtdraft data/tvtdef data/tvotmpl mlst web web/test \
             web/upl web/mlst web/temp sav mod; do
        [ -d "$home/$d" ] || fail "$name: folder $d was not made"
    done
    [ -f "$home/ltrs/LtrBin/indx.i" ] || fail "$name: no trash index"
    [ "$(cat "$home/app")" = $'Tarnvik Divududezo\r' ] || fail "$name: marker file app: $(od -c "$home/app" | head -2)"
    grep -rqF "$home" "$home/.config" 2>/dev/null || fail "$name: the program folder is not in the per-user store"

    local start end
    start=$(date +%s.%N)
    kill -"$signal" $pid
    local rc=124 t=0
    while kill -0 $pid 2>/dev/null && [ $t -lt 100 ]; do
        sleep 0.1; t=$((t + 1))
    done
    if kill -0 $pid 2>/dev/null; then
        fail "$name: still running 10 s after SIG$signal"
        kill -KILL $pid
    fi
    wait $pid; rc=$?
    end=$(date +%s.%N)
    [ $rc -eq 0 ] || { fail "$name: exit status $rc"; cat "$home/out.log"; }
    local took
    took=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }')
    awk -v t="$took" -v l="$least" 'BEGIN { exit !(t >= l) }' || fail "$name: ended after $took s, before the farewell could be over ($least s)"
    echo "$name: ended with status $rc after $took s"
    rm -rf "$home"
    if [ $failures -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# The close sound lasts a second; the three pictures and the last pause 0.45 s.
run "sounds on, pictures fly" TERM 0 0 1.3
run "sounds on, no pictures" HUP 0 1 0.9
run "sounds off" TERM 1 0 0.4

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
