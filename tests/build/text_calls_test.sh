#!/usr/bin/env bash
# Code names the interface texts it shows: a text call takes a segment constant and an
# entry constant (engine/text/texts_builtin.h, texts_<name>.h), never two bare numbers
# that nobody can read without the text table beside them.
set -euo pipefail
src=$1/src
calls='\b(IText|SheetText|Text)\([[:space:]]*[0-9]+[[:space:]]*,[[:space:]]*[0-9]+[[:space:]]*\)'
if hits=$(grep -rnE "$calls" "$src" --include='*.cpp' --include='*.h' | grep -v '^[^:]*:[0-9]*:[[:space:]]*//'); then
  echo "texts called by bare numbers (name the segment and entry in engine/text/texts_builtin.h):"
  echo "$hits"
  exit 1
fi
echo "every text call names its segment and entry"
