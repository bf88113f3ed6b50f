#!/usr/bin/env bash
# Draws the frame windows' pictures into src/windows/frame/res (see make-artwork.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -fPIC "$root/scripts/make-artwork.cpp" -o "$work/make-artwork" \
    $(pkg-config --cflags --libs Qt6Gui)
"$work/make-artwork" "$root/src/windows/frame/res"
# The transfer window's pictures into src/windows/transport/res.
g++ -std=c++20 -O1 -fPIC "$root/scripts/make-artwork-transport.cpp" -o "$work/make-artwork-transport" \
    $(pkg-config --cflags --libs Qt6Gui)
"$work/make-artwork-transport" "$root/src/windows/transport/res"
