#!/bin/sh
# Runs the test suite on a machine made busy on purpose: one busy loop on
# every core at the caller's priority, and ctest at nice 10 below them, so the
# tests get only the time the busy loops leave. A test whose verdict depends
# on how fast real time runs against the program fails here.
#
#   tests/run-loaded.sh [ctest arguments...]     e.g. tests/run-loaded.sh -R CountdownBox -j 4
#
# Run from the build folder (or set BUILD_DIR). LOAD_JOBS sets the number of
# busy loops (default: one per core). Not part of CI's run. The busy loops are
# stopped when ctest ends, fails or is interrupted.
set -u

build_dir=${BUILD_DIR:-.}
if [ ! -f "$build_dir/CTestTestfile.cmake" ]; then
    echo "run-loaded.sh: $build_dir is not a build folder with tests; run it from the build folder or set BUILD_DIR." >&2
    exit 2
fi
loops=${LOAD_JOBS:-$(nproc 2>/dev/null || echo 4)}

pids=""
stop_loops() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null
    done
    for pid in $pids; do
        wait "$pid" 2>/dev/null
    done
    pids=""
}
ctest_pid=""
# An interrupted run stops ctest and every test it started, then the busy
# loops.
interrupted() {
    if [ -n "$ctest_pid" ]; then
        kill -TERM -"$ctest_pid" 2>/dev/null
        wait "$ctest_pid" 2>/dev/null
    fi
    stop_loops
    exit "$1"
}
trap 'stop_loops' EXIT
trap 'interrupted 130' INT
trap 'interrupted 143' TERM HUP

i=0
while [ "$i" -lt "$loops" ]; do
    # A shell loop that never sleeps keeps one core busy.
    sh -c 'while :; do :; done' &
    pids="$pids $!"
    i=$((i + 1))
done
echo "run-loaded.sh: $loops busy loops running; ctest at nice 10" >&2

cd "$build_dir" || exit 2
# A process group of its own (setsid), so that an interruption reaches
# every test ctest has started.
setsid nice -n 10 ctest "$@" &
ctest_pid=$!
wait "$ctest_pid"
status=$?
ctest_pid=""
stop_loops
exit "$status"
