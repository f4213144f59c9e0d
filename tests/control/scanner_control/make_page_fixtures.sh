#!/usr/bin/env bash
# Writes the files the page-list tests load, each page of a size of its own so that the
# shown image's width tells which page it is.
#   tests/control/scanner_control/make_page_fixtures.sh OUT_DIR
# three.tif    frames G4 1-bit 300x200, 8-bit grey 320x210, 24-bit 340x220
# scan.TIFF    the same bytes: its upper-case extension loads it as one image
# doc.pdf      ten pages, page n 200 + 10n pt wide and 150 pt high, with an Info dictionary
# locked.pdf   doc.pdf under the user password "open sesame"
# huge.tif     a 64x48 grey frame, then a frame declaring 65536 x 65537 pixels
# over.tif     a 64x48 grey frame, then a grey frame of 7946 x 7946, just above the limit
# photo.png    a 250x180 image for the single-image road
# page1..3.bmp scanned pages 310, 320 and 330 wide; wide2400.bmp 2400x100; broken.bmp unreadable
# box.png      400x300 red, wide.png 2000x1000 red: the view modes by their boxes
# halves.png   200x100, the left half red, the right half blue: turning shows
# fixture.xps, fixture.oxps  two pages of 320 x 240 at 96 dpi
# patches.bmp  120x40, six 20x40 colour patches: the display adjustments by their colours
# save.png     200x150 24-bit: white, patches black, grey 128, grey 129, 128,255,255, red,
#              green, blue and a red-to-blue strip: the exports by their pixels
# page1000.png 1000x800: the exports' sizes
# marks.tif    three 24-bit pages 200x150, 240x180, 280x210: white, a red middle and 8x8
#              black corner marks, so a crop or a lost colour shows
# crop.bmp     640x200: eight 80x100 blocks red, grey 128, green, blue, yellow, cyan, white
#              and black above a red-by-green ramp, (10,200,255) at 90,40: the crops by
#              their pixels, through GDI+ (the name kept for the crop's reload)
# crop.png     the same picture through the kit
# pages.tf     two 640x200 frames, crop.png and its negative, with Make and Model: a TIFF
#              under a name FileName reads through GDI+
# alpha.tf     64x32 of (10,200,255) at alpha 128, through GDI+: InvertColor makes it opaque
# turn.png     120x80, red, green, blue and white quadrants: each turn and mirror shows
# marked.png   300x200 red, a 10x10 blue square at 150,100: the image FileName shows and
#              its crops by their pixels
set -euo pipefail
out=${1:?usage: make_page_fixtures.sh OUT_DIR}
for tool in convert tiffcp qpdf python3 exiftool; do
  command -v "$tool" >/dev/null || { echo "make_page_fixtures: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"; mkdir -p "$out"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../deps/pdf_writer.sh"

convert -size 300x200 xc:white -fill black -draw 'rectangle 20,20 120,80' -monochrome -compress Group4 "$work/f1.tif"
convert -size 320x210 gradient:black-white -colorspace Gray -depth 8 -compress LZW "$work/f2.tif"
convert -size 340x220 xc:'#2060c0' -fill '#e02020' -draw 'rectangle 0,0 170,110' -type TrueColor -depth 8 -compress LZW "$work/f3.tif"
tiffcp "$work/f1.tif" "$work/f2.tif" "$work/f3.tif" "$out/three.tif"
cp "$out/three.tif" "$out/scan.TIFF"
convert -size 250x180 xc:'#20a040' "$out/photo.png"
convert -size 400x300 xc:'#ff0000' "$out/box.png"
for page in 1:310 2:320 3:330; do
  convert -size "${page#*:}x200" xc:'#3070b0' -type TrueColor "BMP3:$out/page${page%%:*}.bmp"
done
convert -size 2400x100 xc:'#c08020' -type TrueColor "BMP3:$out/wide2400.bmp"
printf 'BM this is no bitmap\n' >"$out/broken.bmp"
convert -size 2000x1000 xc:'#ff0000' "$out/wide.png"
convert -size 200x100 xc:'#0000ff' -fill '#ff0000' -draw 'rectangle 0,0 99,99' "$out/halves.png"
convert -size 120x40 xc:black \
  -fill '#c83c28' -draw 'rectangle 0,0 19,39' -fill '#28b45a' -draw 'rectangle 20,0 39,39' \
  -fill '#1e3cc8' -draw 'rectangle 40,0 59,39' -fill '#808080' -draw 'rectangle 60,0 79,39' \
  -fill '#dcdcc8' -draw 'rectangle 80,0 99,39' -fill '#282828' -draw 'rectangle 100,0 119,39' \
  -type TrueColor "BMP3:$out/patches.bmp"
convert -size 200x150 xc:white \
  -fill black -draw 'rectangle 0,0 39,39' -fill '#808080' -draw 'rectangle 40,0 79,39' \
  -fill '#818181' -draw 'rectangle 80,0 119,39' -fill '#80ffff' -draw 'rectangle 120,0 159,39' \
  -fill '#ff0000' -draw 'rectangle 160,0 199,39' -fill '#00ff00' -draw 'rectangle 0,40 39,79' \
  -fill '#0000ff' -draw 'rectangle 40,40 79,79' \
  \( -size 50x200 gradient:'#ff0000'-'#0000ff' -rotate 90 \) -geometry +0+100 -composite \
  -type TrueColor "PNG24:$out/save.png"
convert -size 1000x800 xc:'#3070b0' -fill white -draw 'rectangle 100,100 899,699' -type TrueColor "PNG24:$out/page1000.png"
for page in 1:200x150 2:240x180 3:280x210; do
  size=${page#*:}; w=${size%x*}; h=${size#*x}
  convert -size "$size" xc:white -fill '#e02020' -draw "rectangle $(( w / 4 )),$(( h / 4 )) $(( w * 3 / 4 )),$(( h * 3 / 4 ))" \
    -fill black -draw "rectangle 0,0 7,7" -draw "rectangle $(( w - 8 )),0 $(( w - 1 )),7" \
    -draw "rectangle 0,$(( h - 8 )) 7,$(( h - 1 ))" -draw "rectangle $(( w - 8 )),$(( h - 8 )) $(( w - 1 )),$(( h - 1 ))" \
    -type TrueColor -depth 8 -compress LZW "$work/marks${page%%:*}.tif"
done
tiffcp "$work/marks1.tif" "$work/marks2.tif" "$work/marks3.tif" "$out/marks.tif"
blocks=()
for block in 0:ff0000 1:808080 2:00ff00 3:0000ff 4:ffff00 5:00ffff 6:ffffff 7:000000; do
  x=$(( ${block%%:*} * 80 ))
  blocks+=(-fill "#${block#*:}" -draw "rectangle $x,0 $(( x + 79 )),99")
done
convert -size 640x200 xc:black \
  \( -size 640x100 xc:black -channel R -fx 'i/(w-1)' -channel G -fx 'j/(h-1)' +channel \) -geometry +0+100 -composite \
  "${blocks[@]}" -fill '#0ac8ff' -draw 'point 90,40' -type TrueColor "PNG24:$out/crop.png"
convert "$out/crop.png" -type TrueColor "BMP3:$out/crop.bmp"
convert "$out/crop.png" \( "$out/crop.png" -negate \) -type TrueColor -depth 8 -compress None "$work/pages.tif"
exiftool -q -overwrite_original -Make='Crop maker' -Model='Crop model' "$work/pages.tif"
cp "$work/pages.tif" "$out/pages.tf"
convert -size 64x32 xc:'rgba(10,200,255,0.50196)' -depth 8 -compress None "TIFF:$out/alpha.tf"
convert -size 120x80 xc:white -fill '#ff0000' -draw 'rectangle 0,0 59,39' -fill '#00ff00' -draw 'rectangle 60,0 119,39' \
  -fill '#0000ff' -draw 'rectangle 0,40 59,79' -type TrueColor "PNG24:$out/turn.png"
convert -size 300x200 xc:'#ff0000' -fill '#0000ff' -draw 'rectangle 150,100 159,109' -type TrueColor \
  "PNG24:$out/marked.png"

# doc.pdf: objects 1 catalog, 2 pages, 3 font, then per page n its contents 2n + 2 and
# the page 2n + 3, then 24 the Info dictionary.
pdf_start "$out/doc.pdf" 1.7
kids=""
for n in $(seq 1 10); do kids="$kids${kids:+ }$(( 2 * n + 3 )) 0 R"; done
pdf_obj <<<'<< /Type /Catalog /Pages 2 0 R >>'
pdf_obj <<<"<< /Type /Pages /Kids [$kids] /Count 10 >>"
pdf_obj <<<'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'
for n in $(seq 1 10); do
  w=$(( 200 + 10 * n ))
  # Each page its own shade: red 0.20 + 0.06n.
  printf '0.%02d 0.4 0.7 rg 0 0 %d 150 re f BT /F1 24 Tf 0 g 20 60 Td (Page %d) Tj ET' \
    $(( 20 + 6 * n )) "$w" "$n" >"$work/content$n"
  pdf_stream "" "$work/content$n"
  pdf_obj <<<"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 $w 150] /Contents $(( 2 * n + 2 )) 0 R /Resources << /Font << /F1 3 0 R >> >> >>"
done
pdf_obj <<<'<< /Title (Ten pages) /Author (Page list test) /Subject (Paging) /Keywords (pages, widths) /Producer (make_page_fixtures) /Creator (fixture script) >>'
pdf_finish 1 24

python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]

# Little-endian TIFF: an 8-bit grey 64x48 frame, then a grey frame whose declared size the
# kit must refuse before it allocates; the second frame's one strip holds a few bytes only.
def tiff(path, big_w, big_h):
    small = bytes((x * 4) & 0xFF for y in range(48) for x in range(64))
    def ifd(w, h, strip_offset, strip_bytes, next_ifd):
        tags = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
                (273, 4, 1, strip_offset), (277, 3, 1, 1), (278, 4, 1, h), (279, 4, 1, strip_bytes)]
        b = struct.pack("<H", len(tags))
        for tag, typ, count, value in tags:
            b += struct.pack("<HHI", tag, typ, count) + (struct.pack("<HH", value, 0) if typ == 3 else struct.pack("<I", value))
        return b + struct.pack("<I", next_ifd)
    ifd_size = 2 + 9 * 12 + 4
    first_ifd = 8
    second_ifd = first_ifd + ifd_size
    small_data = second_ifd + ifd_size
    big_data = small_data + len(small)
    data = b"II*\x00" + struct.pack("<I", first_ifd)
    data += ifd(64, 48, small_data, len(small), second_ifd)
    data += ifd(big_w, big_h, big_data, 16, 0)
    data += small + bytes(16)
    open(path, "wb").write(data)

tiff(out + "/huge.tif", 65536, 65537)
tiff(out + "/over.tif", 7946, 7946)
PY
qpdf --check "$out/doc.pdf" >/dev/null
qpdf --encrypt "open sesame" owner 256 -- "$out/doc.pdf" "$out/locked.pdf"

# The document reader's XPS and OXPS fixtures: two pages of 320 x 240 at 96 dpi.
bash "$here/../../pdfreader/make_reader_fixtures.sh" "$work/reader" >/dev/null
cp "$work/reader/fixture.xps" "$work/reader/fixture.oxps" "$out/"
