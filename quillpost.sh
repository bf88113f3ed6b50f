#!/bin/sh
# The README's two commands, on a Debian 12 that has nothing installed yet:
#   sh ./quillpost.sh run    installs what the program needs, builds and starts it
#   sh ./quillpost.sh test   installs what the tests need too, builds and runs every test
# POSIX sh, no make needed: scripts/install-deps.sh (bash, which every Debian
# has) installs make, cmake, the compiler and the rest, then make takes over.
# Any other word is handed to make as a target (e.g. bench, fuzz, clean).
set -e
cd "$(dirname "$0")"
case "${1:-}" in
  run) deps="" ;;
  test|bench|fuzz|build-with-tests) deps="--test" ;;
  build|clean) deps="" ;;
  *)
    echo "usage: sh ./quillpost.sh run|test|bench|fuzz|build|clean" >&2
    exit 2
    ;;
esac
bash scripts/install-deps.sh $deps
exec make "$1"
