#!/usr/bin/env bash
# The frames the printing tests print, as uncompressed 24-bit TIFF files; each frame is
# one colour with a black mark in its top-left corner, so a turned or flipped print shows.
#   five.tif   5 frames of 600 x 400 at 100 dpi: red, green, blue, yellow, magenta
#   small.tif  300 x 150 at 150 dpi, blue
#   ppi.tif    400 x 200 at 200 x 100 dpi, green
#   bw.tif     1-bit 240 x 120 at 120 dpi, the left half black
#   grey.tif   8-bit grey 16 x 16 at 16 dpi, the left half grey 64, the right half 192
# and for the control's named-printer road:
#   small.png, ppi.png   the same images as PNG files of the same resolutions
#   small.bmp, ppi.bmp   and as BMP files, which FileName opens through GDI+
#   three.pdf  the first three frames of five.tif as a three-page document
#   over.tif   a 64 x 48 grey frame, then a grey frame of 7946 x 7946, above the print limit
#   eight.tif, thirty-two.tif  8 and 32 A4 frames at 150 dpi (1240 x 1754), each of one
#              colour, LZW-compressed
#   make-print-fixtures.sh FOLDER
set -euo pipefail
out=$1
mkdir -p "$out"
frame() {  # frame WIDTHxHEIGHT COLOUR FILE [DENSITY]
  local w=${1%x*} h=${1#*x}
  convert -size "$1" "xc:$2" -fill black -draw "rectangle 0,0 $((w / 10 - 1)),$((h / 10 - 1))" \
    -units PixelsPerInch -density "${4:-72}" "PNG24:$3"
}
tiff() {  # tiff OUT DENSITY INPUT...
  local out=$1 density=$2
  shift 2
  convert "$@" -units PixelsPerInch -density "$density" -type TrueColor -depth 8 -compress none "$out"
}
i=0 frames=()
for colour in '#C02020' '#20A040' '#2040C0' '#E0C020' '#C020C0'; do
  frame 600x400 "$colour" "$out/five-$i.png" 100
  frames+=("$out/five-$i.png")
  i=$((i + 1))
done
tiff "$out/five.tif" 100 "${frames[@]}"
frame 300x150 '#2040C0' "$out/small.png" 150
tiff "$out/small.tif" 150 "$out/small.png"
frame 400x200 '#20A040' "$out/ppi.png" 200x100
tiff "$out/ppi.tif" 200x100 "$out/ppi.png"
convert -size 240x120 xc:white -fill black -draw 'rectangle 0,0 119,119' -monochrome -units PixelsPerInch \
  -density 120 -compress Group4 "$out/bw.tif"
convert -size 16x16 xc:'gray(192)' -fill 'gray(64)' -draw 'rectangle 0,0 7,15' -colorspace Gray -depth 8 \
  -units PixelsPerInch -density 16 -compress none "$out/grey.tif"
for name in small ppi; do convert "$out/$name.png" -type TrueColor "BMP3:$out/$name.bmp"; done
img2pdf -o "$out/three.pdf" "$out/five-0.png" "$out/five-1.png" "$out/five-2.png"
convert -size 64x48 xc:gray50 -depth 8 -compress LZW "$out/over-1.tif"
convert -size 7946x7946 xc:gray50 -depth 8 -compress LZW "$out/over-2.tif"
tiffcp "$out/over-1.tif" "$out/over-2.tif" "$out/over.tif"
rm -f "$out/over-1.tif" "$out/over-2.tif"
a4_frames() {  # a4_frames COUNT OUT
  local k colours=()
  for k in $(seq 0 $(($1 - 1))); do colours+=(-size 1240x1754 "xc:hsl($((k * 360 / $1)),70%,45%)"); done
  convert "${colours[@]}" -units PixelsPerInch -density 150 -type TrueColor -depth 8 -compress LZW "$2"
}
a4_frames 8 "$out/eight.tif"
a4_frames 32 "$out/thirty-two.tif"
