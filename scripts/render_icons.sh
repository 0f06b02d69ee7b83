#!/usr/bin/env bash
# Renders the raster icons packaging/icons/NxN/vu1tool.png from packaging/vu1tool.svg. The PNGs
# are committed, so a build needs neither this script nor rsvg-convert; run it again after the
# SVG changed (rsvg-convert comes with Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "render_icons.sh: needs rsvg-convert (apt-get install librsvg2-bin)" >&2; exit 1; }
for n in 16 24 32 48 64 128 256; do
  mkdir -p "packaging/icons/${n}x${n}"
  rsvg-convert --width "$n" --height "$n" --keep-aspect-ratio \
    --output "packaging/icons/${n}x${n}/vu1tool.png" packaging/vu1tool.svg
done
