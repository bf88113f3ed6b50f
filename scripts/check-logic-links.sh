#!/usr/bin/env bash
# Checks that the logic library references nothing of Qt's widget side (the
# layers_logic_links_no_widgets test):
#   check-logic-links.sh <libquillpost_logic.a> <libQt6Widgets.so> <libQt6PrintSupport.so> [<more .so>...]
# Every symbol that an object of the archive needs (nm --undefined-only) is
# looked up among the symbols that the given Qt libraries define; any match
# fails the check and is listed, demangled. Names of the best-known widget
# classes (QWidget, QDialog, QApplication, QMessageBox, QPrinter,
# QAbstractButton, ...) fail it too, whichever library they would come from.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 <logic archive> <Qt widget-side library>..." >&2
  exit 2
fi
archive=$1
shift
if [ ! -s "$archive" ]; then
  echo "no archive at $archive" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

nm --undefined-only "$archive" 2>/dev/null | awk 'NF >= 2 && $(NF-1) == "U" { print $NF }' | sort -u >"$work/needed"
needed=$(wc -l <"$work/needed")
# An archive that needs nothing of Qt Core was not read right: the check
# would pass on anything.
if ! grep -q '^_ZN7QString\|^_ZNK7QString\|^_Z.*QString' "$work/needed"; then
  echo "read no Qt symbols from $archive ($needed needed symbols): cannot check it" >&2
  exit 1
fi

for lib in "$@"; do
  if [ ! -e "$lib" ]; then
    echo "no library at $lib" >&2
    exit 1
  fi
  nm -D --defined-only "$lib" | awk '{ print $NF }' | sed 's/@.*//'
done | sort -u >"$work/widgetside"
if [ ! -s "$work/widgetside" ]; then
  echo "read no symbols from the widget-side libraries" >&2
  exit 1
fi

comm -12 "$work/needed" "$work/widgetside" >"$work/bad"
# The named classes, also when a symbol is inline or would come from
# elsewhere: each needed symbol beside its demangled name.
c++filt <"$work/needed" | paste "$work/needed" - \
  | awk -F'\t' '$2 ~ /(^|[^A-Za-z0-9_])(QWidget|QDialog|QApplication|QMessageBox|QPrinter|QPrintDialog|QAbstractButton|QPushButton|QFileDialog|QMainWindow|QSoundEffect)([^A-Za-z0-9_]|$)/ { print $1 }' \
  >>"$work/bad"
sort -u -o "$work/bad" "$work/bad"

if [ -s "$work/bad" ]; then
  echo "The logic library references symbols of Qt's widget side:"
  c++filt <"$work/bad" | sed 's/^/  /'
  echo "Objects that need them:"
  nm -A --undefined-only "$archive" 2>/dev/null | awk '{ print $1, $NF }' \
    | grep -F -w -f "$work/bad" | cut -d: -f2 | sort -u | sed 's/^/  /'
  exit 1
fi
echo "$archive: $needed symbols needed, none of Qt's widget side ($(wc -l <"$work/widgetside") symbols checked)"
