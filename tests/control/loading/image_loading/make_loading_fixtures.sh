#!/usr/bin/env bash
# Writes the files the FileName tests load, each with ImageMagick's decode of it beside it
# as NAME.rgb (8-bit RGB rows, top first, transparent parts on white).
#   tests/control/loading/image_loading/make_loading_fixtures.sh OUT_DIR
# photo.{pcx,png,tga,wbmp,jp2,j2c,ras,pnm,pgm,ppm,ico,mng,bmp,jpg}  a 64x48 picture per format
# palette.png, trans.gif  16 colours, one of them transparent; alpha.png  an alpha ramp
# dpi.tif      1000x1000 grey rows at 300 x 200 dpi; tall.tif the same at 200 x 300 dpi
# pages.tifx   three frames 300x200, 320x210, 340x220 under a name no road lists (8-bit: Wine's
#              GDI+ reads the last bits of 1-bit rows wrong)
# dpi300.bmp   at 300 dpi; dense.psd 8x8 at 300 dpi; white.png, half.png blank and half-black pages
# broken.png   not a PNG; exif.tf  a TIFF with IFD0 texts under a name no road lists, and
# exif.expected  their values as exiftool reads them; exif.jpg  a JPEG with an Artist tag
# many.tf      a TIFF whose maker note holds 33000 entries
set -euo pipefail
out=${1:?usage: make_loading_fixtures.sh OUT_DIR}
for tool in convert tiffcp exiftool python3; do
  command -v "$tool" >/dev/null || { echo "make_loading_fixtures: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"; mkdir -p "$out"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

decode() { convert "$1" -auto-orient -background white -alpha remove -alpha off -depth 8 "rgb:$1.rgb"; }

convert -size 48x64 gradient:'#ff2000'-'#0020ff' -depth 8 -rotate 90 -fill '#20c040' -draw 'rectangle 10,10 30,30' \
  -fill '#f0f0a0' -draw 'circle 48,24 56,30' -type TrueColor "$work/base.png"
for f in pcx png tga ras pnm ppm mng bmp jpg jp2 j2c; do
  case $f in
    ras) convert "$work/base.png" "sun:$out/photo.ras" ;;
    bmp) convert "$work/base.png" "BMP3:$out/photo.bmp" ;;
    png) convert "$work/base.png" "PNG24:$out/photo.png" ;;
    *) convert "$work/base.png" "$out/photo.$f" ;;
  esac
done
convert "$work/base.png" -colorspace Gray "pgm:$out/photo.pgm"
convert "$work/base.png" -monochrome "wbmp:$out/photo.wbmp"
convert "$work/base.png" -resize 48x48\! "$out/photo.ico"
convert "$work/base.png" -colors 15 -fill '#00ff00' -draw 'rectangle 40,5 60,20' -transparent '#00ff00' "PNG8:$out/palette.png"
convert "$work/base.png" -colors 15 -fill '#00ff00' -draw 'rectangle 40,5 60,20' -transparent '#00ff00' "$out/trans.gif"
convert "$work/base.png" \( -size 64x48 gradient:white-black \) -alpha off -compose CopyOpacity -composite "PNG32:$out/alpha.png"
for f in "$out"/photo.* "$out/palette.png" "$out/trans.gif" "$out/alpha.png"; do decode "$f"; done

convert -size 1000x1000 gradient:black-white -colorspace Gray -depth 8 -units PixelsPerInch -density 300x200 \
  -compress LZW "$out/dpi.tif"
convert -size 1000x1000 gradient:black-white -colorspace Gray -depth 8 -units PixelsPerInch -density 200x300 \
  -compress LZW "$out/tall.tif"
convert -size 300x200 gradient:white-black -colorspace Gray -depth 8 -compress LZW "$work/f1.tif"
convert -size 320x210 gradient:black-white -colorspace Gray -depth 8 -compress LZW "$work/f2.tif"
convert -size 340x220 xc:'#2060c0' -type TrueColor -depth 8 -compress LZW "$work/f3.tif"
tiffcp "$work/f1.tif" "$work/f2.tif" "$work/f3.tif" "$out/pages.tifx"
convert "$work/f1.tif" -depth 8 "rgb:$out/pages.tifx.rgb"

convert "$work/base.png" -units PixelsPerInch -density 300 -type TrueColor "BMP3:$out/dpi300.bmp"
convert -size 8x8 xc:'#808080' -units PixelsPerInch -density 300 "$out/dense.psd"
convert -size 200x100 xc:white "PNG24:$out/white.png"
convert -size 200x100 xc:white -fill black -draw 'rectangle 0,0 99,99' "PNG24:$out/half.png"
printf '\x89PNG\r\n\x1a\n this is no picture\n' >"$out/broken.png"

convert -size 40x30 xc:'#406080' -depth 8 -units PixelsPerInch -density 72 -compress None "$work/exif.tif"
exiftool -q -overwrite_original -Artist='Ada Lovelace' -Copyright='(c) 2026 Scans' \
  -ImageDescription='A test page' -Make='Maker' -Model='Model 7' -Software='loader test' "$work/exif.tif"
cp "$work/exif.tif" "$out/exif.tf"
convert "$work/exif.tif" -quality 90 "$out/exif.jpg"
exiftool -q -overwrite_original -Artist='Ada Lovelace' "$out/exif.jpg"
exiftool -s -s -s -Artist -Copyright -ImageDescription -Make -Model -Software "$out/exif.tf" >"$out/exif.expected"

# An 8x8 grey TIFF whose maker note is one directory of 33000 entries of tag 8, a named one.
python3 - "$out/many.tf" <<'PY'
import struct, sys
count = 33000
note = struct.pack('<H', count) + b''.join(struct.pack('<HHII', 8, 4, 1, i) for i in range(count)) + struct.pack('<I', 0)
entries = [(256, 3, 1, 8), (257, 3, 1, 8), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1), (273, 4, 1, 0),
           (277, 3, 1, 1), (278, 3, 1, 8), (279, 4, 1, 64), (0x927C, 7, len(note), 0)]
ifd = 8
pixels = ifd + 2 + 12 * len(entries) + 4
note_at = pixels + 64
body = bytearray(b'II*\0' + struct.pack('<I', ifd) + struct.pack('<H', len(entries)))
for tag, kind, n, value in entries:
    value = pixels if tag == 273 else note_at if tag == 0x927C else value
    body += struct.pack('<HHII', tag, kind, n, value) if kind != 3 else struct.pack('<HHIHH', tag, kind, n, value, 0)
body += struct.pack('<I', 0) + bytes([128] * 64) + note
open(sys.argv[1], 'wb').write(body)
PY
