#!/usr/bin/env bash
# Makes the files the codec decode test reads, and their reference decodes by
# native tools: raw 8-bit RGB dumps (NAME.PAGE.rgb with NAME.PAGE.size "W H")
# from ImageMagick or dcraw_emu, and barcode texts (NAME.txt) from zbarimg.
#   make_fixtures.sh OUT_DIR
set -euo pipefail
out="${1:?usage: make_fixtures.sh OUT_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in convert identify tiffcp zint zbarimg dcraw_emu cc; do
  command -v "$tool" >/dev/null || { echo "make_fixtures: $tool is missing; run tools/setup.sh" >&2; exit 1; }
done
rm -rf "$out"; mkdir -p "$out"; cd "$out"

# reference FILE PAGE: ImageMagick's decode of one page or frame of FILE.
reference() {
  convert "$1[$2]" -depth 8 rgb:"$1.$2.rgb"
  identify -format '%w %h\n' "$1[$2]" >"$1.$2.size"
}

convert rose: -quality 85 photo.jpg
reference photo.jpg 0

convert rose: -flop photo.png
reference photo.png 0

# Two colour pages with LZW, two bilevel pages with CCITT G4.
convert rose: page1.tif
convert rose: -negate -flip page2.tif
tiffcp -c lzw page1.tif page2.tif pages_lzw.tif
convert rose: -colorspace gray -threshold 45% -depth 1 bilevel1.tif
convert -size 64x40 pattern:checkerboard -threshold 50% -depth 1 bilevel2.tif
tiffcp -c g4 bilevel1.tif bilevel2.tif pages_g4.tif
rm page1.tif page2.tif bilevel1.tif bilevel2.tif
for f in pages_lzw.tif pages_g4.tif; do reference $f 0; reference $f 1; done

convert rose: photo.jp2
reference photo.jp2 0

convert rose: \( rose: -negate \) -strip frames.mng
reference frames.mng 0; reference frames.mng 1
convert rose: -flip photo.jng
reference photo.jng 0

# The Bayer DNG, its raw samples, and dcraw_emu's rendering (camera white balance,
# bilinear demosaic, no auto-brightening, 8-bit sRGB).
cc -O2 -o make_dng "$here/make_dng.c" -ltiff
./make_dng bayer.dng bayer.raw16
dcraw_emu -w -q 0 -W -Z bayer.ppm bayer.dng
convert bayer.ppm -depth 8 rgb:bayer.dng.0.rgb
identify -format '%w %h\n' bayer.ppm >bayer.dng.0.size
rm bayer.ppm make_dng

# Barcodes as 8-bit grey images, and what zbarimg reads from them. The QR codes
# carry their text as Latin-1, Shift-JIS (kanji mode) and UTF-8 (ECI 26).
barcode() {
  local name="$1"; shift
  zint --output="$name.png" "$@" >"$name.log" 2>&1 || { cat "$name.log" >&2; exit 1; }
  convert "$name.png" -colorspace gray -depth 8 gray:"$name.gray"
  identify -format '%w %h\n' "$name.png" >"$name.size"
  zbarimg -q "$name.png" >"$name.txt" 2>/dev/null
  rm "$name.png" "$name.log"
}
barcode code128 -b 20 --data="SCAN-0042 Code 128"
barcode qr_latin1 -b 58 --data="Grüße aus Köln"
barcode qr_sjis -b 58 --data="日本語のテキスト"
barcode qr_utf8 -b 58 --eci=26 --data="Grüße € 日本"
echo "make_fixtures: $(ls | wc -l) files in $out"
