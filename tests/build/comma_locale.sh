#!/usr/bin/env bash
# Builds the comma-decimal locale de_DE.UTF-8 into DIR for the test runs under it
# (LOCPATH=DIR LC_ALL=de_DE.UTF-8): no root needed, nothing of the system changes.
# Needs localedef and the locale sources (Debian: the package "locales",
# scripts/install-deps installs it).
set -euo pipefail
dir=$1
mkdir -p "$dir"
if [ -f "$dir/de_DE.UTF-8/LC_NUMERIC" ]; then echo "de_DE.UTF-8 is in $dir"; exit 0; fi
if ! command -v localedef >/dev/null; then echo "localedef is missing (install the package locales)"; exit 1; fi
# localedef exits 1 for mere warnings; the files it wrote are what counts.
localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8" || true
if [ ! -f "$dir/de_DE.UTF-8/LC_NUMERIC" ]; then
  echo "could not build de_DE.UTF-8 (the locale sources come with the package locales)"; exit 1
fi
echo "built de_DE.UTF-8 in $dir"
