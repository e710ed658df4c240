#!/usr/bin/env bash
# Renders the main window with a test drawing and a test picture.
#   scripts/screenshot.sh [OUTDIR]   (default: build/screenshots)
# Offscreen: startup.png, drawing.png, picture.png, picture_zoom4.png.
# Under Xvfb (when xvfb-run and ImageMagick exist): the real program with a
# generated picture, xvfb_program.png.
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
  # A picture opens without questions, so the window shows at once.
  convert -size 900x600 radial-gradient:white-gray20 -type Grayscale BMP3:"$work/gradient.bmp"
  CORVEXA_HOME="$work" xvfb-run -a -s "-screen 0 1280x800x24" \
    sh -c "build/bin/corvexa '$work/gradient.bmp' & pid=\$!; sleep 3; import -window root '$out/xvfb_program.png'; kill \$pid" \
    >/dev/null 2>&1 || true
fi
ls -1 "$out"/*.png
