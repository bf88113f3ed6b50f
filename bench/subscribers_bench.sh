#!/usr/bin/env bash
# The register's listing of 100,000 subscribers (nine in ten with an address,
# some nameless) against the floor of the sqlite3 shell reading the same
# columns. Goal: both ratios at most 1.50. Usage: subscribers_bench.sh <build folder>
set -euo pipefail
build="${1:-build}"
program="$build/tests/subscribers/subscribers_bench"
[ -x "$program" ] || { echo "subscribers bench: no program at $program (build with the tests)"; exit 1; }
command -v sqlite3 >/dev/null || { echo "subscribers bench: sqlite3 is missing (scripts/install-deps.sh)"; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -r "$build/share/quillpost/data" "$home/data"
cp "$home/data/sdat" "$home/data/sbscrs"
python3 - "$home/data/sbscrs" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
def row(i):
    name = '' if i % 17 == 0 else 'Subscriber %06d' % i
    mail = '' if i % 10 == 9 else 'person%06d@example.org' % i
    return ('%06X' % (0x800000 + i), name, mail, 'Street %d' % i, 'Town', '', '')
c.executemany('INSERT INTO Subscribers VALUES (?, ?, ?, ?, ?, ?, ?)', (row(i) for i in range(100000)))
c.commit()
PY
QUILLPOST_HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=offscreen "$program"
