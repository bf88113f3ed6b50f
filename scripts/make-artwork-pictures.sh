#!/usr/bin/env bash
# Draws the picture windows' pictures into src/windows/letters/res (see
# make-artwork-pictures.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -fPIC "$root/scripts/make-artwork-pictures.cpp" -o "$work/make-artwork-pictures" \
    $(pkg-config --cflags --libs Qt6Gui)
mkdir -p "$root/src/windows/letters/res"
QT_QPA_PLATFORM=offscreen "$work/make-artwork-pictures" "$root/src/windows/letters/res"
