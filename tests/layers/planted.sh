#!/bin/sh
# The layer check must fail on includes planted against the layers, and say where and why.
# planted.sh SOURCE_ROOT
set -eu
root=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/src" "$tmp/src"
python3 "$root/scripts/check-layers.py" --root "$tmp/src"
check() {
  if python3 "$root/scripts/check-layers.py" --root "$tmp/src" 2>"$tmp/out"; then
    echo "not refused: $1"
    exit 1
  fi
  cat "$tmp/out"
  grep -q "$2" "$tmp/out" || { echo "no '$2' in the message"; exit 1; }
  cp "$root/src/$3" "$tmp/src/$3"
}
echo '#include "ui/grid/gridpanel.h"' >>"$tmp/src/core/model/book.cpp"
check "core including ui" "src/core/model/book.cpp:.*core/model may not include \"ui/grid/gridpanel.h\"" core/model/book.cpp
echo '#include "ui/editor/editorpanel.h"' >>"$tmp/src/ui/session/editsession.cpp"
check "a folder cycle" "in a circle: ui/editor, ui/session" ui/session/editsession.cpp
echo '#include "book.h"' >>"$tmp/src/core/model/links.cpp"
check "a short include" "must be named from src/" core/model/links.cpp
