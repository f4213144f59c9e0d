#!/usr/bin/env bash
# Writes the barcode fixtures, and zbarimg's reading of each (NAME.zbarimg, its stdout:
# one TYPE:TEXT line a symbol), into OUT_DIR:
#   SYM-0.pgm SYM-90.pgm SYM-cw45.pgm SYM-ccw45.pgm
#                   one symbol on a white page, as made and turned by 90 degrees and by
#                   45 degrees clockwise and counter-clockwise (convert -rotate)
#   page.pgm page.png
#                   four symbols on a 1400 x 1000 page: CODE-128 top left, EAN-13 top
#                   right, QR-Code below the first, CODE-39 turned upright on the right
#   thin.pgm        a CODE-128 two pixel rows tall
#   transparent.png the CODE-128 on a transparent background
#   utf8-qr.png     a QR-Code holding "Größe №5" (ECI 26, UTF-8)
#   page.pdf        page.pgm as the one image of a PDF page, at 120 dpi
#   symbols         the names SYM above, one a line
#   tests/barcode/make_barcode_fixtures.sh OUT_DIR
set -euo pipefail
out=${1:?usage: make_barcode_fixtures.sh OUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
for tool in zint convert zbarimg; do
  command -v "$tool" >/dev/null || { echo "make_barcode_fixtures: $tool is missing" >&2; exit 1; }
done
mkdir -p "$out"; out=$(cd "$out" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$out"

# zbarimg prints its D-Bus complaints on stderr: only stdout is its reading.
read_with_zbarimg() { zbarimg -q "$1" 2>/dev/null || true; }

# NAME ZINT_TYPE DATA: 1-D symbols short enough that no straight line crosses them at 45°.
symbol() {
  local name=$1 type=$2 data=$3 height=20
  [ "$type" = 58 ] && height=0
  if [ "$height" = 0 ]; then
    zint -b "$type" -d "$data" --scale 2 -o "$work/$name.png" >/dev/null
  else
    zint -b "$type" -d "$data" --scale 2 --height "$height" -o "$work/$name.png" >/dev/null
  fi
}
: > symbols
while IFS=: read -r name type data; do
  symbol "$name" "$type" "$data"
  size=$(identify -format '%[fx:w+80]x%[fx:h+80]' "$work/$name.png")
  convert -size "$size" xc:white "$work/$name.png" -geometry +40+40 -composite -colorspace gray -depth 8 "$name-0.pgm"
  convert "$name-0.pgm" -background white -rotate 90 -depth 8 "$name-90.pgm"
  convert "$name-0.pgm" -background white -rotate 45 -depth 8 "$name-cw45.pgm"
  convert "$name-0.pgm" -background white -rotate -45 -depth 8 "$name-ccw45.pgm"
  for turn in 0 90 cw45 ccw45; do
    read_with_zbarimg "$name-$turn.pgm" > "$name-$turn.zbarimg"
  done
  echo "$name" >> symbols
done <<'LIST'
code128:20:Parvex-128
code39:8:PARVEX39
code93:25:PARVEX93
i25:3:12345678
ean13:13:590123412345
ean8:13:9638507
codabar:18:A40156B
databar:29:0950110153001
qr:58:Hello QR
LIST

convert "$work/code39.png" -rotate 90 "$work/code39-up.png"
convert -size 1400x1000 xc:white \
  "$work/code128.png" -geometry +60+60 -composite \
  "$work/ean13.png" -geometry +800+80 -composite \
  "$work/qr.png" -geometry +100+450 -composite \
  "$work/code39-up.png" -geometry +1150+380 -composite \
  -colorspace gray -depth 8 page.pgm
convert page.pgm page.png
read_with_zbarimg page.pgm > page.zbarimg

convert "$work/code128.png" -crop x2+0+40 +repage "$work/thin.png"
convert -size 700x60 xc:white "$work/thin.png" -geometry +40+29 -composite -colorspace gray -depth 8 thin.pgm
read_with_zbarimg thin.pgm > thin.zbarimg

# Black bars on nothing: the white behind them has to come from the reader's side.
convert "$work/code128.png" -transparent white "$work/code128-clear.png"
convert -size 700x320 xc:none "$work/code128-clear.png" -geometry +40+40 -composite -define png:color-type=6 transparent.png
convert -size 700x320 xc:white transparent.png -composite -colorspace gray -depth 8 "$work/transparent.pgm"
read_with_zbarimg "$work/transparent.pgm" > transparent.zbarimg

zint -b 58 --eci=26 -d "Größe №5" --scale 2 -o "$work/utf8.png" >/dev/null
convert -size 200x200 xc:white "$work/utf8.png" -geometry +40+40 -composite utf8-qr.png
read_with_zbarimg utf8-qr.png > utf8-qr.zbarimg

# page.pgm as the image of a one-page PDF at PDF_DPI; rendered at 96 dpi its modules are
# 2 * 96 / PDF_DPI pixels wide.
PDF_DPI=120
. "$here/../deps/pdf_writer.sh"
width_pt=$(( 1400 * 72 / PDF_DPI )); height_pt=$(( 1000 * 72 / PDF_DPI ))
tail -c 1400000 page.pgm > "$work/page.gray"
pdf_start page.pdf 1.4
pdf_obj <<<"<< /Type /Catalog /Pages 2 0 R >>"
pdf_obj <<<"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
pdf_obj <<<"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 $width_pt $height_pt] /Resources << /XObject << /Im 5 0 R >> >> /Contents 4 0 R >>"
printf 'q %d 0 0 %d 0 0 cm /Im Do Q' "$width_pt" "$height_pt" > "$work/content"
pdf_stream "" "$work/content"
pdf_stream "/Type /XObject /Subtype /Image /Width 1400 /Height 1000 /ColorSpace /DeviceGray /BitsPerComponent 8" "$work/page.gray"
pdf_finish 1
