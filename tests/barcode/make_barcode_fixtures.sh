#!/usr/bin/env bash
# Writes the barcode fixtures, and zbarimg's and dmtxread's readings of each (NAME.zbarimg
# and NAME.dmtxread, their stdout: one TYPE:TEXT line a symbol, dmtxread's texts typed
# "DataMatrix"), into OUT_DIR:
#   SYM-0.pgm SYM-90.pgm SYM-180.pgm SYM-270.pgm SYM-cw45.pgm SYM-ccw45.pgm
#                   one symbol on a white page, as made and turned clockwise by 90, 180
#                   and 270 degrees and by 45 degrees both ways (convert -rotate)
#   page.pgm page.png
#                   four symbols on a 1400 x 1000 page: CODE-128 top left, EAN-13 top
#                   right, QR-Code below the first, CODE-39 turned upright on the right
#   mixed.pgm mixed.png
#                   twelve symbols of ten kinds on a 1600 x 1400 page: a Data Matrix
#                   40 pixels beside a Code 128, one turned by 30 degrees, an oblong one,
#                   a Code 39 upright and an I2/5 upside down
#   thin.pgm        a CODE-128 two pixel rows tall
#   transparent.png the CODE-128 and a Data Matrix on a transparent background
#   utf8-qr.png     a QR-Code holding "Größe №5" (ECI 26, UTF-8)
#   latin1-dm.pgm   a Data Matrix holding "Größe" in its default character set (ISO 8859-1)
#   utf8-dm.pgm     a Data Matrix holding "Größe №5" (ECI 26, UTF-8)
#   page.pdf        page.pgm as the one image of a PDF page, at 120 dpi
#   symbols         the names SYM above, one a line
#   sample-NAME.pgm  with SAMPLE_DIR (third_party/fetch-dmtx-samples.sh): libdmtx's own test
#                   pictures as grey; their names in samples
#   tests/barcode/make_barcode_fixtures.sh OUT_DIR [SAMPLE_DIR]
set -euo pipefail
out=${1:?usage: make_barcode_fixtures.sh OUT_DIR [SAMPLE_DIR]}
samples=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
for tool in zint convert zbarimg dmtxread; do
  command -v "$tool" >/dev/null || { echo "make_barcode_fixtures: $tool is missing" >&2; exit 1; }
done
mkdir -p "$out"; out=$(cd "$out" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$out"

# zbarimg prints its D-Bus complaints on stderr: only stdout is its reading. The UPC and
# ISBN types are on, as the reader has them. dmtxread -U writes the symbology's default
# character set (ISO 8859-1) as UTF-8.
read_with_zbarimg() { zbarimg -q -Supca.enable -Supce.enable -Sisbn13.enable "$1" 2>/dev/null || true; }
read_with_dmtxread() { dmtxread -n -U "$1" 2>/dev/null | sed 's/^/DataMatrix:/' || true; }
# dmtxread takes seconds on a 1-D code, so it reads only the fixtures with Data Matrix.
read_with_both() {
  read_with_zbarimg "$1" > "${1%.*}.zbarimg"
  read_with_dmtxread "$1" > "${1%.*}.dmtxread"
}

# NAME ZINT_TYPE DATA: 1-D symbols short enough that no straight line crosses them at 45°.
symbol() {
  local name=$1 type=$2 data=$3 height=20
  case $type in 58|71) height=0 ;; esac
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
  for turn in 90 180 270; do
    convert "$name-0.pgm" -background white -rotate $turn -depth 8 "$name-$turn.pgm"
  done
  convert "$name-0.pgm" -background white -rotate 45 -depth 8 "$name-cw45.pgm"
  convert "$name-0.pgm" -background white -rotate -45 -depth 8 "$name-ccw45.pgm"
  for turn in 0 90 180 270 cw45 ccw45; do
    if [ "$type" = 71 ]; then
      read_with_both "$name-$turn.pgm"
    else
      read_with_zbarimg "$name-$turn.pgm" > "$name-$turn.zbarimg"
    fi
  done
  echo "$name" >> symbols
done <<'LIST'
code128:20:Parvex-128
code39:8:PARVEX39
code93:25:PARVEX93
i25:3:12345678
ean13:13:590123412345
ean8:13:9638507
upca:34:03600029145
upce:37:0123456
isbn13:69:9781234567897
codabar:18:A40156B
databar:29:0950110153001
databarexp:31:[01]98898765432106[3202]012345
qr:58:Hello QR
datamatrix:71:Parvex DM-42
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

convert "$work/i25.png" -rotate 180 "$work/i25-down.png"
zint -b 71 -d "turned DM" --scale 2 -o "$work/datamatrix-turned.png" >/dev/null
convert "$work/datamatrix-turned.png" -background white -rotate 30 "$work/datamatrix-30.png"
zint -b 71 -d "oblong DM" --scale 3 -o "$work/datamatrix-oblong.png" >/dev/null
convert -size 1600x1400 xc:white \
  "$work/code128.png" -geometry +60+60 -composite \
  "$work/datamatrix.png" -geometry +680+80 -composite \
  "$work/upca.png" -geometry +800+60 -composite \
  "$work/qr.png" -geometry +1340+80 -composite \
  "$work/ean8.png" -geometry +80+400 -composite \
  "$work/datamatrix-30.png" -geometry +500+380 -composite \
  "$work/code39-up.png" -geometry +900+350 -composite \
  "$work/upce.png" -geometry +1200+420 -composite \
  "$work/isbn13.png" -geometry +80+800 -composite \
  "$work/i25-down.png" -geometry +600+1000 -composite \
  "$work/datamatrix-oblong.png" -geometry +1200+800 -composite \
  "$work/ean13.png" -geometry +80+1150 -composite \
  -colorspace gray -depth 8 mixed.pgm
convert mixed.pgm mixed.png
read_with_both mixed.pgm

convert "$work/code128.png" -crop x2+0+40 +repage "$work/thin.png"
convert -size 700x60 xc:white "$work/thin.png" -geometry +40+29 -composite -colorspace gray -depth 8 thin.pgm
read_with_zbarimg thin.pgm > thin.zbarimg

# Black bars on nothing: the white behind them has to come from the reader's side.
convert "$work/code128.png" -transparent white "$work/code128-clear.png"
convert "$work/datamatrix.png" -transparent white "$work/datamatrix-clear.png"
convert -size 900x320 xc:none "$work/code128-clear.png" -geometry +40+40 -composite \
  "$work/datamatrix-clear.png" -geometry +720+40 -composite -define png:color-type=6 transparent.png
convert -size 900x320 xc:white transparent.png -composite -colorspace gray -depth 8 "$work/transparent.pgm"
read_with_zbarimg "$work/transparent.pgm" > transparent.zbarimg
read_with_dmtxread "$work/transparent.pgm" > transparent.dmtxread

zint -b 58 --eci=26 -d "Größe №5" --scale 2 -o "$work/utf8.png" >/dev/null
convert -size 200x200 xc:white "$work/utf8.png" -geometry +40+40 -composite utf8-qr.png
read_with_zbarimg utf8-qr.png > utf8-qr.zbarimg

# zint writes "Größe" in ISO 8859-1 without an ECI, and "Größe №5" with ECI 26 as UTF-8.
zint -b 71 -d "Größe" --scale 3 -o "$work/latin1-dm.png" >/dev/null
zint -b 71 -d "Größe №5" --scale 3 -o "$work/utf8-dm.png" >/dev/null 2>&1
for name in latin1-dm utf8-dm; do
  convert -size 200x200 xc:white "$work/$name.png" -geometry +40+40 -composite -colorspace gray -depth 8 "$name.pgm"
done
read_with_both latin1-dm.pgm
# Its bytes as they are: dmtxread decodes the ECI number as a character of the text.
dmtxread -n utf8-dm.pgm | sed 's/^/DataMatrix:/' > utf8-dm.dmtxread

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

if [ -n "$samples" ]; then
  : > samples
  for picture in "$samples"/*.png; do
    name=sample-$(basename "$picture" .png)
    convert "$picture" -colorspace gray -depth 8 -strip "$name.pgm"
    read_with_dmtxread "$name.pgm" > "$name.dmtxread"
    echo "$name" >> samples
  done
fi
