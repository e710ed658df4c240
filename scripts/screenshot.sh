#!/usr/bin/env bash
# Renders the main window with a test drawing and a test picture.
#   scripts/screenshot.sh [OUTDIR]   (default: build/screenshots)
# Offscreen: startup.png, drawing.png, picture.png, picture_zoom4.png.
# Under Xvfb (when xvfb-run and ImageMagick's import exist): the real program with a
# small plot file, xvfb_program.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
mkdir -p "$out"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEXA_BUILD_TESTS=ON >/dev/null
cmake --build build --target corvexa corvexa_screenshot --parallel
QT_QPA_PLATFORM=offscreen build/bin/corvexa_screenshot "$out"
if command -v xvfb-run >/dev/null && command -v import >/dev/null; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  printf 'IN;SP1;PU0,0;PD4000,0,4000,3000,0,3000,0,0;SP2;PU500,500;PD3500,2500;SP0;' >"$work/frame.plt"
  CORVEXA_HOME="$work" xvfb-run -a -s "-screen 0 1280x800x24" \
    sh -c "build/bin/corvexa '$work/frame.plt' & pid=\$!; sleep 3; import -window root '$out/xvfb_program.png'; kill \$pid" \
    >/dev/null 2>&1 || true
fi
ls -1 "$out"/*.png
