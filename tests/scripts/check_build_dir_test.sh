#!/usr/bin/env bash
# The build folder check: a build folder with files of another user (a
# build/ left by a run as root) is said in one sentence and stops the build;
# the user's own folder, a missing one, or root passes. `id` is a stand-in
# that gives the user number the case needs.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
script="$root/scripts/check-build-dir.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
me="$(id -u)"
owner="$(id -un)"
mkdir -p "$work/bin" "$work/build/sub"
touch "$work/build/sub/CMakeCache.txt"
cat > "$work/bin/id" <<'SH'
#!/bin/sh
case "$1" in
  -u) echo "$FAKE_UID" ;;
  -un) echo someone ;;
  *) exit 1 ;;
esac
SH
chmod +x "$work/bin/id"
failures=0
check() {
  local what="$1"; shift
  if "$@"; then echo "ok     $what"; else echo "FAILED $what"; failures=$((failures + 1)); fi
}
run() { FAKE_UID="$1" PATH="$work/bin:$PATH" bash "$script" "$2" > "$work/out" 2>&1; echo $? > "$work/status"; }

run $((me + 1)) "$work/build"
check "another user's folder stops the build" grep -qx 1 "$work/status"
check "in one sentence" test "$(wc -l < "$work/out")" -eq 1
check "that names the folder, its owner and what to do" \
  grep -q "The build folder $work/build was left by an earlier run as $owner and you (someone) cannot build in it: remove it (as $owner: rm -rf $work/build) and run this command again." "$work/out"

run "$me" "$work/build"
check "the user's own folder passes quietly" bash -c "grep -qx 0 '$work/status' && [ ! -s '$work/out' ]"
run $((me + 1)) "$work/missing"
check "no folder yet passes quietly" bash -c "grep -qx 0 '$work/status' && [ ! -s '$work/out' ]"
run 0 "$work/build"
check "root builds in any folder" grep -qx 0 "$work/status"

[ "$failures" -eq 0 ]
