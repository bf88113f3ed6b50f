#!/usr/bin/env bash
# Without QUILLPOST_HOME the program started from the build tree (as `make run`
# starts it) keeps its data in the per-user folder, filled from the build's
# shipped files, and writes nothing beside itself. A build leaves that folder
# as the user has it, and the next start keeps the user's settings and letters.
set -uo pipefail
: "${QP_SOURCE_DIR:?}" "${QP_BINARY_DIR:?}"
program="$QP_BINARY_DIR/app/quillpost"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset QUILLPOST_HOME
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
export QT_QPA_PLATFORM=offscreen
user="$XDG_DATA_HOME/quillpost"
mkdir -p "$HOME"

# start <label>: starts the program and waits until its start-up work is done
# (the used-ID list is written then).
pid=
start() {
    rm -f "$user/data/usedid"
    "$program" >"$scratch/$1.log" 2>&1 &
    pid=$!
    local waited=0
    while [ ! -f "$user/data/usedid" ] && [ $waited -lt 150 ]; do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1; waited=$((waited + 1))
    done
    [ -f "$user/data/usedid" ] || fail "$1: the program did not start in $user"
}
stop() {
    kill -TERM $pid 2>/dev/null
    local t=0
    while kill -0 $pid 2>/dev/null && [ $t -lt 100 ]; do
        sleep 0.1; t=$((t + 1))
    done
    if kill -0 $pid 2>/dev/null; then
        fail "$1: still running 10 s after SIGTERM"
        kill -KILL $pid
    fi
    wait $pid
    local rc=$?
    [ $rc -eq 0 ] || { fail "$1: exit status $rc"; cat "$scratch/$1.log"; }
}
digest() { (cd "$user" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

touch "$scratch/before"
start first
stop first
for f in data/let.in data/english.lng data/svenska.lng aud/tvoaud; do
    cmp -s "$QP_SOURCE_DIR/$f" "$user/$f" || fail "first start: $f is not the shipped file"
done
[ -f "$user/data/sbscrs" ] || fail "first start: no subscriber register in the per-user folder"
[ -d "$user/mod/Standard" ] || fail "first start: the template Standard was not copied"
[ -d "$user/ltrs/LtrBin" ] || fail "first start: no trash letter in the per-user folder"
written=$(find "$QP_BINARY_DIR/app" "$QP_BINARY_DIR/share" -newer "$scratch/before" -print 2>/dev/null)
[ -z "$written" ] || fail "the program wrote into the build tree: $written"

# The user's own: a setting changed, a letter.
sed -i -e 's/^Lng=.*\r$/Lng=svenska.lng\r/' -e 's/^Col=.*\r$/Col=Col\r/' "$user/data/let.in"
grep -q $'^Lng=svenska.lng\r$' "$user/data/let.in" || fail "could not change the language setting"
mkdir -p "$user/ltrs/20260101120000"
printf 'a letter of the user\r\n' >"$user/ltrs/20260101120000/indx.i"
before=$(digest)

# A build: the steps that lay out the shipped files run again.
cmake --build "$QP_BINARY_DIR" --target quillpost_shipped_files subscribers_sdat >"$scratch/build.log" 2>&1 \
    || { fail "the build of the shipped files failed"; cat "$scratch/build.log"; }
[ "$(digest)" = "$before" ] || fail "the build changed files of the per-user folder"

start second
stop second
grep -q $'^Lng=svenska.lng\r$' "$user/data/let.in" || fail "second start: the language setting was lost"
grep -q $'^Col=Col\r$' "$user/data/let.in" || fail "second start: the help colour setting was lost"
cmp -s <(printf 'a letter of the user\r\n') "$user/ltrs/20260101120000/indx.i" \
    || fail "second start: the user's letter changed"

if [ $failures -eq 0 ]; then echo "passed"; else echo "$failures failures"; fi
[ $failures -eq 0 ]
