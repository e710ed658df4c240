#!/usr/bin/env bash
# Screenshots of the main window, its menus and every dialog, in each language,
# under Xvfb with the openbox window manager:
#   scripts/window-screens.sh [BUILDDIR] [OUTDIR]   (default: build, build/window-screens)
# Writes OUTDIR/<language>/NN_name.png for che1, che2, eng and jan.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$build/window-screens}"
cmake --build "$build" --target corvexa_window_screens --parallel
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'IN;SP1;PU0,0;PD8000,0,8000,5000,0,5000,0,0;PU1000,1000;PD7000,4000;SP0;' > "$work/plate.plt"
convert -size 900x600 radial-gradient:white-gray20 -type Grayscale BMP3:"$work/photo.bmp"
# A photo for the photo-engraving screens: ImageMagick's built-in test picture in grey.
convert rose: -resize 400x -colorspace Gray PNG:"$work/portrait.png"
for lang in 0:che1 1:che2 2:eng 3:jan; do
  index="${lang%%:*}"; name="${lang##*:}"
  home="$work/home-$name"; mkdir -p "$home" "$out/$name"
  printf "\\x0$index\\x00\\x00\\x00" > "$home/language"
  CORVEXA_HOME="$home" ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x800x24" \
    sh -c "openbox >/dev/null 2>&1 & sleep 1; '$build/bin/corvexa_window_screens' '$out/$name' '$work/plate.plt' '$work/photo.bmp' '$work/portrait.png'"
done
ls -1 "$out"/*/*.png
