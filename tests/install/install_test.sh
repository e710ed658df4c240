#!/usr/bin/env bash
# Installs the build into a temporary prefix (with a space in its name) and runs the
# installed program from there: it finds its machine link and its shared data relative
# to itself, keeps its settings in the XDG folder, and the installed desktop files pass
# their validators. Then a second install over the first, and a prefix that cannot be
# written.
#   install_test.sh BUILD_DIR FIXTURES_DIR [LINK_WITHOUT_FOLDER]
set -euo pipefail
build="$1"; fixtures="$2"; linkCaller="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/install prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
cli="$prefix/bin/corvexa-cli"
[ -x "$cli" ] || fail "no installed corvexa-cli"
[ -x "$prefix/bin/corvexa" ] || fail "no installed corvexa"
[ -n "$(find "$prefix" -path '*/corvexa/libdravikon.so')" ] || fail "no installed libdravikon.so"
[ -s "$prefix/share/man/man1/corvexa.1.gz" ] || fail "no manual page of corvexa"
grep -q '^\.SS open' <(gzip -dc "$prefix/share/man/man1/corvexa-cli.1.gz") || fail "corvexa-cli's manual page lacks the open subcommand"
[ -s "$prefix/share/doc/corvexa/copyright" ] || fail "no copyright file"
for size in 16 24 32 48 64 128 256; do
  [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/corvexa.png" ] || fail "no ${size}px icon"
done

# The installed program with an explicit data folder.
data="$work/data"
"$cli" --data-dir "$data" version >"$work/version.json" || fail "installed version"
grep -q '"program":"corvexa"' "$work/version.json" || fail "version output: $(cat "$work/version.json")"
"$cli" --data-dir "$data" open "$fixtures/plt/inkscape-shapes.plt" >"$work/open.json" || fail "installed open"
grep -q '"kind":1' "$work/open.json" || fail "open output is not a vector document"
# A program needs the machine link: it is found in the installed library folder.
"$cli" --data-dir "$data" gcode "$fixtures/plt/inkscape-shapes.plt" >"$work/job.nc" || fail "installed gcode (machine link)"
grep -q '^G' "$work/job.nc" || fail "no program from the installed link"
# The start-up files are written as at a first start from the build folder.
for f in InterfaceMsg RegMsg che1.txt che2.txt eng.txt jan.txt; do
  [ -s "$data/$f" ] || fail "first start did not write $f"
done
# Shipped translations, where the program ships them, are what a first start writes.
if [ -d "$prefix/share/corvexa/lang" ]; then
  for f in "$prefix"/share/corvexa/lang/*.txt; do
    cmp -s "$f" "$data/$(basename "$f")" || fail "$(basename "$f") is not the shipped translation"
  done
fi

# Without a data folder the installed program keeps its files in the XDG folder, never
# beside its executable (which root could write).
home="$work/home"
mkdir -p "$home"
env -u CORVEXA_HOME -u XDG_CONFIG_HOME HOME="$home" "$cli" version >"$work/version2.json" || fail "version without --data-dir"
grep -q "\"dataDir\":\"$home/.config/corvexa/\"" "$work/version2.json" || fail "data folder: $(cat "$work/version2.json")"
[ ! -e "$prefix/bin/InterfaceMsg" ] || fail "the installed program wrote its executable's folder"
# The installed link, given no data folder by its caller, follows the same rule: its
# machine.ini goes to the XDG folder, never beside the library (which root could write).
if [ -n "$linkCaller" ]; then
  lib="$(find "$prefix" -path '*/corvexa/libdravikon.so' | head -1)"
  home3="$work/home3"
  mkdir -p "$home3"
  env -u CORVEXA_HOME -u XDG_CONFIG_HOME HOME="$home3" "$linkCaller" "$lib" || fail "the installed link without a data folder"
  grep -q 'ttyUSB9' "$home3/.config/corvexa/machine.ini" || fail "the link wrote no machine.ini in the XDG folder"
  [ ! -e "$(dirname "$lib")/machine.ini" ] || fail "the installed link wrote machine.ini beside itself"
fi

# The desktop files pass their validators.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/corvexa.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.corvexa.Corvexa.metainfo.xml" >"$work/as.log" \
    || { cat "$work/as.log"; fail "appstreamcli validate"; }
fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$prefix/share/mime/packages/corvexa.xml" || fail "MIME package is not well-formed"
fi

# A second install over the first, and the program still runs.
cmake --install "$build" --prefix "$prefix" >"$work/install2.log" || fail "second install"
"$cli" --data-dir "$data" version >/dev/null || fail "version after the second install"

# A prefix below a regular file cannot be made, even by root: the install says so.
: >"$work/file"
if cmake --install "$build" --prefix "$work/file/sub" >"$work/bad.log" 2>&1; then
  fail "install into an impossible prefix succeeded"
fi
grep -qi 'cannot\|error' "$work/bad.log" || fail "no message for an impossible prefix"
echo "install test passed"
