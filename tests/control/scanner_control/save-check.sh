#!/usr/bin/env bash
# Runs save.vbs, then reads the files it wrote with ImageMagick, tiffinfo, qpdf and poppler.
#   save-check.sh FIXTURES OUT_DIR files|encoder-settings -- COMMAND...
# files: what the control itself decides (names, sizes, pixels, resolution, the 1-bit
#   copy, the kit's formats, the PDF). encoder-settings: what GDI+'s encoders are asked
#   to do with the JPEG quality, the TIFF compressions 0 to 4, the TIFF colour depth and
#   GIF from a 24-bit picture; Wine 8's GDI+ ignores those, so under Wine failures there
#   are reported as a skip with the reason.
set -u
source "$(dirname "$0")/file-checks.sh"
run_scenario save-check "convert compare identify tiffinfo python3 pdfinfo pdfimages qpdf" "$@"

# Pixels within fuzz (in percent) of the reference: no pixel differs more.
same_as() {
  local ae
  ae=$(compare -metric AE -fuzz "${3:-0}%" "$1" "$2" null: 2>&1)
  [ "$ae" = 0 ] || { echo "  $1: $ae pixels differ from $2"; return 1; }
}
psnr_above() {
  local psnr
  psnr=$(compare -metric PSNR "$1" "$2" null: 2>&1 | cut -d' ' -f1)
  python3 -c "import sys; v=sys.argv[1]; sys.exit(0 if v=='inf' or float(v)>=float(sys.argv[2]) else 1)" "$psnr" "$3" ||
    { echo "  $1: PSNR $psnr below $3"; return 1; }
}
# The pixel at X Y is R,G,B within 2 (a palette of 16-bit entries reads white as 254).
pixel_is() {
  local got
  got=$(convert "$1" -format "%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]" -crop "1x1+$2+$3" info: 2>/dev/null)
  python3 -c "import sys; a, b = (list(map(int, v.split(','))) for v in sys.argv[1:]); sys.exit(0 if all(abs(x - y) <= 2 for x, y in zip(a, b)) else 1)" \
    "${got:-0,0,0,0}" "$4" || { echo "  $1 at $2,$3 is $got, expected $4"; return 1; }
}
fixture=$fixtures/save.png
# reference NAME [convert options]: the fixture put through the options, as $refs/NAME.png.
reference() { local name=$1; shift; convert "$fixture" "$@" "$refs/$name.png"; echo "$refs/$name.png"; }

if [ "$mode" = files ]; then
  # Names.
  check "JPEG writes scan.jpg" test -s "$out/scan.jpg"
  check "PNG writes scan.png" test -s "$out/scan.png"
  check "scan.png as png writes scan.png.png" test -s "$out/scan.png.png"
  check "jpeg is written as .jpg" eval 'test -s "$out/rgb-jpeg.jpg" && absent "$out/rgb-jpeg.jpeg"'
  check "tiff keeps its name" test -s "$out/rgb-tiff.tiff"
  # The types from the 24-bit page at 1:1, 300 dpi where the format carries it.
  for f in rgb-png.png rgb-bmp.bmp rgb-tiff.tiff tif-0.tif tif-4.tif rgb-tga.tga rgb-pnm.pnm rgb-ras.ras \
           rgb-pcx.pcx rgb-jp2.jp2 rgb-jpc.jpc; do
    check "$f is 200x150 and the fixture's pixels" eval 'size_is "$out/$f" 200x150 && same_as "$out/$f" "$fixture"'
  done
  for f in rgb-png.png rgb-bmp.bmp rgb-tiff.tiff rgb-jpg.jpg tif-0.tif tif-1.tif tif-2.tif tif-3.tif tif-4.tif \
           tif-5.tif rgb-pcx.pcx; do
    check "$f carries 300 dpi" dpi_is "$out/$f" 300
  done
  check "rgb-jpg.jpg is near the fixture" eval 'size_is "$out/rgb-jpg.jpg" 200x150 && psnr_above "$out/rgb-jpg.jpg" "$fixture" 30'
  check "tif-5.tif is JPEG in TIFF, near the fixture" eval 'tiff_field "$out/tif-5.tif" "Compression Scheme: JPEG" &&
    size_is "$out/tif-5.tif" 200x150 && psnr_above "$out/tif-5.tif" "$fixture" 30'
  check "tif-4.tif is uncompressed" tiff_field "$out/tif-4.tif" "Compression Scheme: None"
  check "TIFCompression 9 writes as 0" eval 'size_is "$out/tif-9.tif" 200x150 && same_as "$out/tif-9.tif" "$fixture"'
  # The 1-bit copy: white only above 128 on all three channels.
  for c in 1 2 3; do
    for f in tif-$c.tif tif-by-size-$c.tif; do
      check "$f is the 1-bit copy" eval 'tiff_bits "$out/$f" 1 1 && size_is "$out/$f" 200x150 &&
        pixel_is "$out/$f" 100 20 255,255,255 && pixel_is "$out/$f" 140 20 0,0,0 && pixel_is "$out/$f" 60 20 0,0,0 &&
        pixel_is "$out/$f" 190 80 255,255,255 && pixel_is "$out/$f" 10 10 0,0,0'
    done
  done
  check "SaveBySize tif 4 writes what Save does" same_as "$out/tif-by-size-4.tif" "$out/tif-4.tif"
  check "SaveBySize tif 5 is JPEG in TIFF" tiff_field "$out/tif-by-size-5.tif" "Compression Scheme: JPEG"
  check "rgb-wbmp.wbmp is 1-bit" eval 'size_is "$out/rgb-wbmp.wbmp" 200x150 && only_bw "$out/rgb-wbmp.wbmp" &&
    pixel_is "$out/rgb-wbmp.wbmp" 10 10 0,0,0 && pixel_is "$out/rgb-wbmp.wbmp" 190 80 255,255,255'
  check "rgb-pgx.pgx is 8-bit grey of 200x150" python3 - "$out/rgb-pgx.pgx" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
header, _, pixels = data.partition(b'\n')
fields = header.split()
ok = fields[:2] == [b'PG', b'ML'] and fields[-3:] == [b'8', b'200', b'150'] and len(pixels) == 200 * 150
ok = ok and pixels[10 * 200 + 10] == 0 and pixels[80 * 200 + 190] == 255
print('  pgx header', header, len(pixels), 'bytes')
sys.exit(0 if ok else 1)
PY
  # PDF: 200 x 150 pixels at 300 dpi are 48 x 36 points.
  check "page.pdf is one page of 48 x 36 pt titled as set" eval 'qpdf --check "$out/page.pdf" >/dev/null &&
    pdfinfo "$out/page.pdf" | grep -q -E "^Page size: +48 x 36 pts" && pdfinfo "$out/page.pdf" | grep -q -E "^Title: +Saved page$" &&
    pdfinfo "$out/page.pdf" | grep -q -E "^Pages: +1$"'
  check "page-by-size.pdf is 96 x 72 pt, RC4 128-bit for the user password" eval 'pdfinfo -upw user "$out/page-by-size.pdf" |
    grep -q -E "^Page size: +96 x 72 pts" && qpdf --password=user --show-encryption "$out/page-by-size.pdf" | grep -q "^R = 3" &&
    qpdf --requires-password "$out/page-by-size.pdf"; [ $? = 0 ]'
  check "the page image of page.pdf is the fixture's pixels" eval 'pdfimages -png "$out/page.pdf" "$refs/page" &&
    same_as "$refs/page-000.png" "$fixture"'
  check "annotated.pdf passes qpdf --check" eval 'qpdf --check "$out/annotated.pdf" >/dev/null'
  # Nothing written for these.
  check "emf, xyz, a missing folder, sizes below 1, SaveBySize wbmp write nothing" eval \
    'absent "$out/none.emf" && absent "$out/none.xyz" && absent "$out/missing" && absent "$out/none.png" &&
     absent "$out/by-size-wbmp.wbmp"'
  check "no attempt file is left" eval '[ -z "$(ls "$out" | grep -v -E "\.(png|jpg|gif|bmp|tif|tiff|pcx|tga|wbmp|jp2|jpc|ras|pgx|pnm|pdf)$")" ]'
  # Sizes.
  check "Save at 200 % of a 1000x800 page is 2000x1600" size_is "$out/zoom-200.png" 2000x1600
  check "SaveBySize 320 x 200 is 320x200" size_is "$out/by-size.png" 320x200
  # Grey: 0.59 G + 0.30 R + 0.11 B truncated.
  check "grey: 128 gives 127, white 255, black 0, every pixel grey" eval 'only_grey "$out/grey.png" &&
    pixel_is "$out/grey.png" 60 20 127,127,127 && pixel_is "$out/grey.png" 190 80 255,255,255 &&
    pixel_is "$out/grey.png" 10 10 0,0,0 && same_as "$out/grey.png" "$(reference grey -grayscale Rec601Luma)" 1'
  check "grey tif is 8-bit grey from the 24-bit page" eval 'size_is "$out/grey-1bit.tif" 200x150 && only_grey "$out/grey-1bit.tif"'
  check "after the grey save the picture is in colour again" same_as "$out/after-grey.png" "$fixture"
  # Adjustments and overlay.
  check "brightness 0.1 as ImageMagick adds 0.1" same_as "$out/brightness.png" \
    "$(reference brightness -color-matrix '6x6: 1 0 0 0 0 0.1  0 1 0 0 0 0.1  0 0 1 0 0 0.1  0 0 0 1 0 0  0 0 0 0 1 0  0 0 0 0 0 1')" 1
  check "a second save gives the same file" cmp -s "$out/brightness.png" "$out/brightness-again.png"
  check "gamma 2 as ImageMagick's gamma 0.5" same_as "$out/gamma.png" "$(reference gamma -gamma 0.5)" 1
  check "the hidden text is not written" same_as "$out/text-hidden.png" "$fixture"
  check "the shown text is written in red" eval '[ "$(convert "$out/text-shown.png" -crop 120x40+10+60 +repage -fill black \
    -fuzz 20% +opaque "#ff0000" -fill white -opaque "#ff0000" -format "%[fx:int(mean*w*h)]" info:)" -ge 30 ] &&
    convert "$out/text-shown.png" -crop 200x40+0+0 +repage "$refs/text-top.png" &&
    same_as "$refs/text-top.png" "$(reference top -crop 200x40+0+0 +repage)"'
  # The shown pixel formats.
  for f in 24bpp 32bpp 32bppARGB; do
    check "format $f: png and tif are the fixture's pixels" eval 'same_as "$out/format-$f.png" "$fixture" &&
      same_as "$out/format-$f.tif" "$fixture"'
  done
  for row in "16bppRGB555 30" "16bppRGB565 30" "8bpp 18" "4bpp 12"; do
    read -r f bound <<<"$row"
    check "format $f: png and tif near the fixture (PSNR $bound)" eval 'size_is "$out/format-$f.png" 200x150 &&
      psnr_above "$out/format-$f.png" "$fixture" $bound && psnr_above "$out/format-$f.tif" "$fixture" $bound'
  done
  check "format 8bpp: gif from the 8-bit picture near the fixture" eval 'size_is "$out/format-8bpp.gif" 200x150 &&
    psnr_above "$out/format-8bpp.gif" "$fixture" 18'
  check "format 1bpp: black and white, 1-bit tif" eval 'only_bw "$out/format-1bpp.png" && tiff_bits "$out/format-1bpp.tif" 1 1'
  check "format 8bppGrayScale: grey, 8-bit grey tif" eval 'only_grey "$out/format-8bppGrayScale.png" &&
    tiff_bits "$out/format-8bppGrayScale.tif" 8 1'
  exit $status
fi

[ "$mode" = encoder-settings ] || { echo "save-check: unknown mode $mode"; exit 2; }
compression_reason="Wine 8's GDI+ TIFF encoder ignores EncoderCompression (always uncompressed)"
gap "Wine 8's GDI+ JPEG encoder ignores EncoderQuality" "quality 10 gives a smaller file than 95" \
  eval '[ "$(stat -c %s "$out/quality-10.jpg")" -lt "$(stat -c %s "$out/quality-95.jpg")" ]'
for row in "0 LZW" "1 CCITT Group 3" "2 CCITT Group 4" "3 CCITT modified Huffman" "9 LZW"; do
  read -r c scheme <<<"$row"
  gap "$compression_reason" "TIFCompression $c writes $scheme" tiff_field "$out/tif-$c.tif" "Compression Scheme: $scheme"
done
depth_reason="Wine 8's GDI+ TIFF encoder ignores EncoderColorDepth (writes the bitmap's own format)"
for row in "4bpp 4 1" "8bpp 8 1" "16bppRGB555 8 3" "16bppRGB565 8 3" "32bpp 8 3" "32bppARGB 8 3"; do
  read -r f bits samples <<<"$row"
  gap "$depth_reason" "format $f: tif at $bits bits x $samples" tiff_bits "$out/format-$f.tif" "$bits" "$samples"
done
gap "Wine 8's GDI+ GIF encoder writes a corrupt file from 24- and 32-bit bitmaps" "gif from the 24-bit picture" \
  eval 'size_is "$out/rgb-gif.gif" 200x150 && psnr_above "$out/rgb-gif.gif" "$fixture" 18'
finish_checks
