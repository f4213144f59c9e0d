#!/usr/bin/env bash
# Runs crop.vbs, then reads the files it wrote with ImageMagick, tiffinfo, qpdf, poppler
# and exiftool.
#   crop-check.sh FIXTURES OUT_DIR files|encoder-settings -- COMMAND...
# files: what the control itself decides (the selected areas, names, sizes, pixels,
#   resolution, the 1-bit copy, the kit's formats, the PDF, the files not written).
# encoder-settings: what GDI+ is asked to write (JPEG quality, TIFF compression and
#   depth; Wine 8's GDI+ ignores those, so under Wine failures there are reported as a
#   skip with the reason) and the EXIF items the files carry.
set -u
source "$(dirname "$0")/file-checks.sh"
run_scenario crop-check "convert compare identify tiffinfo python3 pdfinfo pdfimages qpdf exiftool" "$@"

# The colours of the reference, alpha not compared, within fuzz percent.
same_as() {
  local ae
  ae=$(compare -alpha off -metric AE -fuzz "${3:-0}%" "$1" "$2" null: 2>&1)
  [ "$ae" = 0 ] || { echo "  $1: $ae pixels differ from $2"; return 1; }
}
psnr_above() {
  local psnr
  psnr=$(compare -alpha off -metric PSNR "$1" "$2" null: 2>&1 | cut -d' ' -f1)
  python3 -c "import sys; v=sys.argv[1]; sys.exit(0 if v=='inf' or float(v)>=float(sys.argv[2]) else 1)" "$psnr" "$3" ||
    { echo "  $1: PSNR $psnr below $3"; return 1; }
}
# The pixel at X Y is R,G,B,A exactly.
pixel_is() {
  local got
  got=$(convert "$1" -format "%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)],%[fx:int(255*a+0.5)]" \
    -crop "1x1+$2+$3" info: 2>/dev/null)
  [ "$got" = "$4" ] || { echo "  $1 at $2,$3 is $got, expected $4"; return 1; }
}
colours_at_most() { [ "$(identify -format '%k' "$1" 2>/dev/null)" -le "$2" ]; }
# reference NAME SOURCE GEOMETRY [convert options]: the area of the fixture file SOURCE,
# put through the options, as $refs/NAME.png.
reference() {
  local name=$1 source=$2 geometry=$3; shift 3
  convert "$fixtures/$source" -crop "$geometry" +repage "$@" "$refs/$name.png"; echo "$refs/$name.png"
}
selected=200x130+40+20
area=$(reference area crop.png $selected)

if [ "$mode" = files ]; then
  # The areas of the drags, of the crops and of the other page bitmaps: file, area, source
  # of the page bitmap, and what was done to it.
  for row in "area $selected crop.png" "swapped $selected crop.png" "row-0 50x30+0+0 crop.png" \
             "column-0 50x30+0+10 crop.png" "partly-outside 40x50+600+150 crop.png" "held 50x30+0+0 crop.png" \
             "rotated $selected crop.png" "scrolled 200x80+40+120 crop.png" "crop-of-crop 100x50+50+30 crop.png" "cropped-whole $selected crop.png" \
             "pages $selected pages.tf[0]" "pages-cropped $selected pages.tf[0]" "kit $selected crop.png" \
             "kit-cropped $selected crop.png" "inverted $selected crop.png -negate"; do
    read -r name geometry source options <<<"$row"
    check "$name.png is the fixture's $geometry${options:+ $options}" eval 'size_is "$out/$name.png" "${geometry%%+*}" &&
      same_as "$out/$name.png" "$(reference "$name" "$source" "$geometry" $options)"'
  done
  for name in panned zero-width zero-height outside-right outside-below after-crop; do
    check "no file for $name" absent "$out/$name.png"
  done
  check "emf, xyz and the empty type write nothing" eval '[ -z "$(ls "$out" | grep "^none-")" ]'
  # Names: the type lower-cased, jpeg as jpg.
  check "jpeg and JPEG are written as .jpg" eval 'test -s "$out/type-jpeg.jpg" && absent "$out/type-jpeg.jpeg" &&
    ls "$out" | grep -q -x "upper\.jpg" && ! ls "$out" | grep -q -i -x "upper\.jpeg"'
  check "no other file is left" eval '[ -z "$(ls "$out" | grep -v -E "\.(png|jpg|gif|bmp|tif|tiff|pcx|tga|ico|wbmp|jp2|jpc|ras|pgx|pnm|pdf)$")" ]'
  # The types from the 200 x 130 selection at 40, 20.
  for f in type-png.png type-bmp.bmp type-tiff.tiff tif-0.tif tif-4.tif tif-9.tif type-pcx.pcx type-tga.tga \
           type-ico.ico type-ras.ras type-pnm.pnm type-jp2.jp2 type-jpc.jpc; do
    check "$f is the selected area" eval 'size_is "$out/$f" 200x130 && same_as "$out/$f" "$area"'
  done
  for f in type-bmp.bmp type-png.png type-pcx.pcx type-jpg.jpg type-tiff.tiff tif-0.tif tif-1.tif tif-4.tif; do
    check "$f carries Xdpi 150 and Ydpi 300" dpi_is "$out/$f" 150 300
  done
  for f in type-jpg.jpg type-jpeg.jpg upper.jpg; do
    check "$f is near the selected area" eval 'size_is "$out/$f" 200x130 && psnr_above "$out/$f" "$area" 30'
  done
  for c in 1 2 3; do
    check "tif-$c.tif is the 1-bit copy" eval 'tiff_bits "$out/tif-$c.tif" 1 1 && size_is "$out/tif-$c.tif" 200x130 &&
      only_bw "$out/tif-$c.tif"'
  done
  check "type-gif.gif has at most 256 colours, near the area" eval 'size_is "$out/type-gif.gif" 200x130 &&
    colours_at_most "$out/type-gif.gif" 256 && psnr_above "$out/type-gif.gif" "$area" 25'
  check "type-wbmp.wbmp is 1-bit of 200x130" eval 'size_is "$out/type-wbmp.wbmp" 200x130 && only_bw "$out/type-wbmp.wbmp"'
  # 600 pixels from x 10 squeezed into 255: the white block (480-559) lies at about 200-233,
  # the black one (560-639) from about 234 on.
  check "a 600 x 100 selection as wbmp is 255x100, squeezed" eval 'size_is "$out/wbmp-600.wbmp" 255x100 &&
    only_bw "$out/wbmp-600.wbmp" && pixel_is "$out/wbmp-600.wbmp" 215 20 255,255,255,255 &&
    pixel_is "$out/wbmp-600.wbmp" 245 20 0,0,0,255'
  check "type-pgx.pgx is 8-bit grey of 200x130" python3 - "$out/type-pgx.pgx" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
header, _, pixels = data.partition(b'\n')
fields = header.split()
# Grey 128 at 60, 10 of the area.
ok = fields[:2] == [b'PG', b'ML'] and fields[-3:] == [b'8', b'200', b'130'] and len(pixels) == 200 * 130
ok = ok and pixels[10 * 200 + 60] in (127, 128)
print('  pgx header', header, len(pixels), 'bytes')
sys.exit(0 if ok else 1)
PY
  # 200 x 130 pixels at 150 x 300 dpi are 96 x 31.2 points.
  check "type-pdf.pdf is one page of 96 x 31.2 pt holding the area" eval 'qpdf --check "$out/type-pdf.pdf" >/dev/null &&
    pdfinfo "$out/type-pdf.pdf" | grep -q -E "^Pages: +1$" &&
    pdfinfo "$out/type-pdf.pdf" | grep -q -E "^Page size: +96 x 31.2 pts" && pdfimages -png "$out/type-pdf.pdf" "$refs/pdf" &&
    same_as "$refs/pdf-000.png" "$area"'
  # Grey: 0.59 G + 0.30 R + 0.11 B truncated; red 76, grey 128 127, green 150, (10,200,255) 149.
  check "grey.png: every pixel grey by the rule" eval 'only_grey "$out/grey.png" &&
    pixel_is "$out/grey.png" 10 10 76,76,76,255 && pixel_is "$out/grey.png" 60 10 127,127,127,255 &&
    pixel_is "$out/grey.png" 140 10 150,150,150,255 && pixel_is "$out/grey.png" 50 20 149,149,149,255 &&
    same_as "$out/grey.png" "$(reference grey crop.png $selected -grayscale Rec601Luma)" 1'
  # The negative of (10,200,255) at 90, 40 of crop.bmp and all over the half-transparent
  # alpha.tf, opaque.
  for row in "inverted.png 50 20" "inverted-bmp.bmp 50 20" "inverted-alpha.png 10 10"; do
    read -r f x y <<<"$row"
    check "$f: (10,200,255) became (245,55,0), opaque" eval 'pixel_is "$out/$f" $x $y 245,55,0,255 &&
      [ "$(identify -format "%[opaque]" "$out/$f")" = true ]'
  done
  exit $status
fi

[ "$mode" = encoder-settings ] || { echo "crop-check: unknown mode $mode"; exit 2; }
gap "Wine 8's GDI+ JPEG encoder ignores EncoderQuality" "quality 10 gives a smaller file than 95" \
  eval '[ "$(stat -c %s "$out/quality-10.jpg")" -lt "$(stat -c %s "$out/quality-95.jpg")" ]'
for row in "0 LZW" "1 CCITT Group 3" "2 CCITT Group 4" "3 CCITT modified Huffman" "4 None" "9 LZW"; do
  read -r c scheme <<<"$row"
  gap "Wine 8's GDI+ TIFF encoder ignores EncoderCompression (always uncompressed)" \
    "TIFCompression $c writes $scheme" tiff_field "$out/tif-$c.tif" "Compression Scheme: $scheme"
done
gap "Wine 8's GDI+ TIFF encoder ignores EncoderColorDepth (writes the bitmap's own format)" \
  "TIFCompression 0 writes 24 bits" tiff_bits "$out/tif-0.tif" 8 3
# exif_has FILE ID TEXT: exiftool reads the tag of that decimal id with that text.
exif_has() { exiftool -u -a -D -s -s -G1 "$1" 2>/dev/null | grep -q -E "^\[[^]]*\] +$2 [A-Za-z0-9_]+: $3\$"; }
user_tags() {
  local row id
  for row in 800:ImageTitle 270:ImageDescription 315:Artist 33432:Copyright 37510:UserComment; do
    exif_has "$1" "${row%%:*}" "Crop ${row#*:}" || { echo "  $1 lacks tag ${row%%:*} 'Crop ${row#*:}'"; return 1; }
  done
}
no_user_tag() {
  [ -s "$1" ] && ! exiftool -u -a -G1 -s "$1" 2>/dev/null | grep -q ': Crop [A-Z]' ||
    { echo "  $1 carries a user text"; return 1; }
}
for f in exif-jpg.jpg exif-tif.tif; do
  check "$f carries the user texts and the page's Make" eval 'user_tags "$out/$f" &&
    exif_has "$out/$f" 271 "Crop maker"'
done
for f in exif-off-jpg.jpg exif-tiff.tiff exif-ccitt.tif exif-png.png; do
  check "$f carries no user text" no_user_tag "$out/$f"
done
finish_checks
