#!/usr/bin/env bash
# A file the build lists that is missing fails the configure with its name:
# copies the sources, renames one listed file and one folder's sources.cmake in turn,
# and checks that CMake stops and names each.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for part in CMakeLists.txt cmake src tests bench fuzz data scripts; do
  cp -r "$src/$part" "$work/"
done
expect_failure() {
  local missing=$1
  mv "$work/$missing" "$work/$missing.renamed"
  if out=$(cmake -S "$work" -B "$work/build" -G Ninja -DCORVEXA_BUILD_TESTS=ON 2>&1); then
    echo "configure succeeded without $missing"; exit 1
  fi
  if ! grep -q "$(basename "$missing")" <<<"$out"; then
    echo "configure failed without naming $missing:"; echo "$out"; exit 1
  fi
  mv "$work/$missing.renamed" "$work/$missing"
  rm -rf "$work/build"
}
expect_failure src/engine/job/shade_slope.cpp
expect_failure src/engine/formats/dxf/sources.cmake
echo "every missing file was named"
