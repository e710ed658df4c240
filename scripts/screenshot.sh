#!/usr/bin/env bash
# Renders the main window offscreen with a test drawing and a test picture.
#   scripts/screenshot.sh [OUTDIR]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEXA_BUILD_TESTS=ON >/dev/null
cmake --build build --target corvexa_screenshot --parallel
QT_QPA_PLATFORM=offscreen build/bin/corvexa_screenshot "$out"
ls -1 "$out"/*.png
