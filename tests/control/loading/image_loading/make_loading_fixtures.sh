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
for tool in convert identify tiffcp tiffset tiff2pdf tiff2rgba exiftool python3; do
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

# kinds/: one file per kind of real-world image, each with ImageMagick's decode beside it
# (NAME.rgb) and its size and frame count as ImageMagick reads them (NAME.size, "W H FRAMES"). Generated ones first, then files of the test
# folders of libtiff's and libpng's sources, which the dependency build downloads.
kinds="$out/kinds"; mkdir -p "$kinds"
convert -size 37x23 gradient:'#103070'-'#f0d020' -fill '#00ff99' -draw 'rectangle 3,3 12,12' \
  -fill '#ff2000' -draw 'rectangle 20,5 30,15' -type TrueColor "$work/kind.png"
convert "$work/kind.png" -colorspace Gray -depth 8 -compress None "$kinds/grey8.tif"
convert "$work/kind.png" -colorspace Gray -depth 8 -define quantum:polarity=min-is-white -compress LZW "$kinds/grey8white.tif"
convert "$work/kind.png" -colorspace Gray -depth 4 -compress None "$kinds/grey4.tif"
convert "$work/kind.png" -colorspace Gray -depth 2 -compress None "$kinds/grey2.tif"
convert "$work/kind.png" -colorspace Gray -depth 16 -compress None "$kinds/grey16.tif"
convert "$work/kind.png" -depth 16 -compress LZW "$kinds/rgb16.tif"
convert "$work/kind.png" -colors 200 -type Palette -compress LZW "$kinds/palette8.tif"
convert "$work/kind.png" -colors 16 -type Palette -depth 4 -compress None "$kinds/palette4.tif"
# Two colours, neither black nor white: yellow and blue.
convert "$work/kind.png" -colorspace Gray -threshold 50% -fill '#ffff00' -opaque white -fill '#0000ff' -opaque black \
  -type Palette "$work/yb.png"
convert "$work/yb.png" -type Palette -depth 1 -compress None "$kinds/palette1.tif"
convert "$work/yb.png" -type Palette -define png:bit-depth=1 "PNG8:$kinds/palette1.png"
convert "$work/kind.png" -colors 16 -define png:bit-depth=4 "PNG8:$kinds/palette4.png"
convert "$work/kind.png" -colorspace Gray -depth 16 "$kinds/grey16.png"
convert "$work/kind.png" -type TrueColor -compress JPEG -quality 90 "$kinds/jpeg.tif"
convert "$work/kind.png" -colorspace Gray -compress JPEG -quality 90 "$kinds/jpeggrey.tif"
convert "$work/kind.png" -colorspace Gray -depth 8 -compress None "$work/g.tif"
tiffcp -c none "$work/g.tif" "$kinds/grey8cp.tif"
# The same pixels with the photometric turned to min-is-white by tiffset: the values are
# read the other way round.
tiffset -s 262 0 "$kinds/grey8cp.tif"
# LZMA, Zstandard (with the horizontal predictor) and WebP by tiffcp; 12-bit samples and
# 16-bit CMYK by ImageMagick.
convert "$work/kind.png" -type TrueColor -depth 8 -compress None "$work/rgb8.tif"
tiffcp -c lzma "$work/rgb8.tif" "$kinds/lzma.tif"
tiffcp -c zstd:2 "$work/rgb8.tif" "$kinds/zstd.tif"
tiffcp -c webp:p90 "$work/rgb8.tif" "$kinds/webp.tif"
convert "$work/kind.png" -colorspace Gray -depth 12 -compress LZW "$kinds/grey12.tif"
convert "$work/kind.png" -type TrueColor -depth 12 -compress None "$kinds/rgb12.tif"
convert "$work/kind.png" -colorspace CMYK -depth 16 -compress LZW "$kinds/cmyk16.tif"

deps=${SCANNER_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/scanner-deps}/downloads
tiff_tar=$(ls "$deps"/tiff_*/tiff_*.orig.tar.* 2>/dev/null | head -1)
png_tar=$(ls "$deps"/libpng1.6_*/libpng1.6_*.orig.tar.* 2>/dev/null | head -1)
[ -n "$tiff_tar" ] && [ -n "$png_tar" ] || { echo "make_loading_fixtures: no libtiff or libpng source under $deps" >&2; exit 1; }
tar -xf "$tiff_tar" -C "$work" --wildcards '*/test/images/*'
tar -xf "$png_tar" -C "$work" --wildcards '*/contrib/pngsuite/*'
for f in rgb-3c-16b minisblack-1c-16b minisblack-1c-8b miniswhite-1c-1b palette-1c-1b palette-1c-4b palette-1c-8b \
         quad-tile.jpg ojpeg_zackthecat_subsamp22_single_strip ojpeg_chewey_subsamp21_multi_strip \
         test_ifd_loop_to_self test_ifd_loop_to_first; do
  src=$(ls "$work"/*/test/images/"$f".tif* | head -1)
  cp "$src" "$kinds/lt-$f.tif"
done
# The suite's files carry a gamma of 1.0 that ImageMagick would apply: the copies leave
# that chunk out, so both readers take the samples as they are.
for f in basn0g01 basn0g02 basn0g04 basn0g08 basn0g16 basn2c16 basn3p01 basn3p02 basn3p04 basn3p08; do
  python3 - "$work"/*/contrib/pngsuite/"$f".png "$kinds/ps-$f.png" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
out, pos = bytearray(data[:8]), 8
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    if kind != b'gAMA':
        out += data[pos:pos + 12 + length]
    pos += 12 + length
open(sys.argv[2], 'wb').write(out)
PY
done
for f in "$kinds"/*.tif "$kinds"/*.png; do
  case $f in
    # ImageMagick leaves old-style JPEG in YCbCr; libtiff's RGBA reader is the reference.
    */lt-ojpeg_*) tiff2rgba -c none "$f" "$work/rgba.tif" && convert "$work/rgba.tif" -alpha off -depth 8 "rgb:$f.rgb" ;;
    *) convert "$f[0]" -background white -alpha remove -alpha off -depth 8 "rgb:$f.rgb" ;;
  esac
  echo "$(identify -format '%w %h' "$f[0]") $(identify "$f" 2>/dev/null | wc -l)" >"$f.size"
done
# 300 dpi: a 600x800 TIFF (2 x 2 2/3 inches) and a PDF page of 151.2 x 108 pt, 420 x 300
# pixels at 200 dpi.
convert -size 600x800 gradient:'#204080'-'#e0e0e0' -type TrueColor -units PixelsPerInch -density 300 -compress LZW \
  "$out/dpi300x800.tif"
convert -size 420x300 xc:'#3070b0' -type TrueColor -depth 8 -units PixelsPerInch -density 200 -compress None "$work/page200.tif"
tiff2pdf -o "$out/page200.pdf" "$work/page200.tif"
