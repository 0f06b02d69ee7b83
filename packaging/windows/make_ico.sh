#!/usr/bin/env bash
# Writes a Windows icon file (.ico) that holds the given PNG images as they are, one entry each:
#   bash packaging/windows/make_ico.sh OUT.ico IMAGE.png...
# Windows Vista and later read PNG entries of every size; the size of each entry is read from the
# image's own header, so a PNG of the wrong size cannot be listed under another. Square images of
# 1 to 256 pixels only (an icon entry stores 256 as 0).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: make_ico.sh OUT.ico IMAGE.png..." >&2; exit 2; }
out=$1
shift

# Little-endian 16- and 32-bit numbers as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
  $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
# A big-endian 32-bit number at byte OFFSET of FILE.
be32_at() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }

png_signature=$(printf '\x89PNG\r\n\x1a\n' | od -An -tx1)
header=$(le16 0)$(le16 1)$(le16 $#)
entries=""
offset=$((6 + 16 * $#))
for image in "$@"; do
  if [ "$(od -An -tx1 -N8 "$image")" != "$png_signature" ]; then
    echo "make_ico.sh: $image is no PNG image" >&2
    exit 1
  fi
  width=$(be32_at "$image" 16)
  height=$(be32_at "$image" 20)
  if [ "$width" != "$height" ] || [ "$width" -lt 1 ] || [ "$width" -gt 256 ]; then
    echo "make_ico.sh: $image is ${width}x${height}, not square of 1 to 256 pixels" >&2
    exit 1
  fi
  size=$(stat -c %s "$image")
  # width, height (0 means 256), no palette, reserved, one plane, 32 bits a pixel, bytes, offset
  entries+=$(printf '\\x%02x\\x%02x' $((width & 255)) $((height & 255)))'\x00\x00'
  entries+=$(le16 1)$(le16 32)$(le32 "$size")$(le32 "$offset")
  offset=$((offset + size))
done

tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
{
  printf '%b' "$header$entries"
  cat "$@"
} >"$tmp"
chmod 644 "$tmp"
mv "$tmp" "$out"
trap - EXIT
