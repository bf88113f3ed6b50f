#!/usr/bin/env bash
# Before a build: a build folder with files this user does not own (a build/
# left by an earlier run as root, e.g. with sudo) is said in one sentence,
# instead of the CMake error about a file it cannot write.
dir="${1:-build}"
[ -e "$dir" ] || exit 0
[ "$(id -u)" -eq 0 ] && exit 0
foreign="$(find "$dir" ! -user "$(id -u)" -print -quit 2>/dev/null)"
if [ -n "$foreign" ]; then
  owner="$(stat -c %U "$foreign")"
  echo "The build folder $(cd "$dir" && pwd) was left by an earlier run as $owner and you ($(id -un)) cannot build in it: remove it (as $owner: rm -rf $(cd "$dir" && pwd)) and run this command again." >&2
  exit 1
fi
exit 0
