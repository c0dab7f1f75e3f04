#!/bin/sh
# Renders the application icon in the hicolor sizes from the logo drawing and
# builds the Windows icon group. The results are committed, so the build needs
# neither tool; run this after changing resources/svg/logo.svg.
set -e
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" -o "icons/tarnex-$size.png" ../resources/svg/logo.svg
done
python3 make_ico.py icons tarnex.ico
