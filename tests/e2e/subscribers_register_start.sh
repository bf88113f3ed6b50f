#!/usr/bin/env bash
# The build's empty subscriber register: any SQLite reader opens it (no rows,
# the seven text columns with '' defaults, an index on ID), and the real
# program, started offscreen on a copy of the build's data, copies it to
# data/sbscrs byte for byte and ends on SIGTERM.
set -uo pipefail
: "${QP_SOURCE_DIR:?}" "${QP_BINARY_DIR:?}"
program="$QP_BINARY_DIR/app/quillpost"
sdat="$QP_BINARY_DIR/share/quillpost/data/sdat"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
[ -f "$sdat" ] || { echo "no empty register at $sdat"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The file as another SQLite reader sees it.
python3 - "$sdat" <<'PY' || fail "python3's sqlite3 module does not see an empty register in sdat"
import sqlite3, sys
c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
cols = [(r[1], r[2].upper(), r[3], r[4]) for r in c.execute("PRAGMA table_info(Subscribers)")]
want = [(n, 'TEXT', 1, "''") for n in ('ID', 'Name', 'EMail', 'A1', 'A2', 'A3', 'A4')]
assert cols == want, cols
assert c.execute("SELECT COUNT(*) FROM Subscribers").fetchone()[0] == 0
idx = [r for r in c.execute("PRAGMA index_list(Subscribers)")]
assert any([x[2] for x in c.execute("PRAGMA index_info(%s)" % i[1])] == ['ID'] for i in idx), idx
assert c.execute("PRAGMA user_version").fetchone()[0] == 1
PY
# The test command installs the sqlite3 shell: missing, it is a failure.
if command -v sqlite3 >/dev/null; then
    [ "$(sqlite3 -batch "$sdat" 'SELECT COUNT(*) FROM Subscribers')" = "0" ] || fail "sqlite3 does not read sdat"
else
    fail "sqlite3 is missing (scripts/install-deps.sh --test installs it)"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -r "$QP_BINARY_DIR/share/quillpost/data" "$QP_SOURCE_DIR/aud" "$home/"
rm -f "$home/data/sbscrs"
sed -i -e "s/^NoPlay=.*\r\$/NoPlay=1\r/" "$home/data/let.in"
QUILLPOST_HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen \
    "$program" >"$home/out.log" 2>&1 &
pid=$!
# Started when its start-up work is done: the used-ID list rebuilt and, last,
# the program folder kept in the per-user store.
waited=0
while { [ ! -f "$home/data/usedid" ] || ! grep -rqF "$home" "$home/.config" 2>/dev/null; } \
      && [ $waited -lt 300 ]; do
    sleep 0.1; waited=$((waited + 1))
done
kill -0 $pid 2>/dev/null || fail "the program is not running after its start"
cmp -s "$sdat" "$home/data/sbscrs" || fail "data/sbscrs is not a byte-for-byte copy of sdat"

kill -TERM $pid
t=0
while kill -0 $pid 2>/dev/null && [ $t -lt 150 ]; do
    sleep 0.1; t=$((t + 1))
done
if kill -0 $pid 2>/dev/null; then
    fail "still running 15 s after SIGTERM"
    kill -KILL $pid
fi
wait $pid 2>/dev/null
cmp -s "$sdat" "$home/data/sbscrs" || fail "the program changed the empty register"

if [ $failures -ne 0 ]; then
    cat "$home/out.log"
    exit 1
fi
echo "ok: sdat is an empty register, copied to sbscrs at the start, and the program ends on SIGTERM"
