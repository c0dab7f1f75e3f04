#!/bin/sh
# Rasterises the SVG sources into the PNGs that ship with the program.
# The PNGs are committed, so the build itself needs no rasteriser; run this
# after changing a drawing (needs rsvg-convert from librsvg2-bin).
set -e
cd "$(dirname "$0")"
for svg in svg/*.svg; do
  name=$(basename "$svg" .svg)
  rsvg-convert --format=png --output="$name.png" "$svg"
done
