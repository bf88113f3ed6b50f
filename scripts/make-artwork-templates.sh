#!/usr/bin/env bash
# Draws the pictures of the templates part (see make-artwork-templates.cpp):
# the default draft's header, tile and printer picture in data/tvtdef, the
# spacer data/tvotmpl/blanco.gif, and the template editor's built-in
# pictures in src/windows/templates/res.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -fPIC "$root/scripts/make-artwork-templates.cpp" -o "$work/make-artwork-templates" \
    $(pkg-config --cflags --libs Qt6Gui)
"$work/make-artwork-templates" "$root"
