#!/usr/bin/env bash
# Draws the letter windows' button, mark and icon pictures into
# src/windows/letters/res (see make-artwork-letters.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -fPIC "$root/scripts/make-artwork-letters.cpp" -o "$work/make-artwork-letters" \
    $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make-artwork-letters" "$root/src/windows/letters/res"
