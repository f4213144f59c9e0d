#!/usr/bin/env bash
# Writes TIFF files of the compressions and sample layouts the cross-built libtiff and the
# kit's TIFF decoder must read, each with ImageMagick's decode beside it as NAME.rgba
# (8-bit RGBA rows, top first, colour not multiplied by alpha) and its size as NAME.size.
#   tests/imaging/make_tiff_sample_fixtures.sh OUT_DIR
# lzma*, zstd*, webp*  compressed by tiffcp, with and without the horizontal predictor,
#                      WebP lossy and lossless
# grey12, rgb12, rgba12                12-bit samples
# cmyk16, cmyk16-zstd, cmyk-jpeg       CMYK of 16 bits, and of 8 bits in JPEG
# rgba8-assoc, rgba16-assoc, grey-assoc, tiled-assoc   associated (premultiplied) alpha
# tiled-alpha                          unassociated alpha in tiles
set -euo pipefail
out=${1:?usage: make_tiff_sample_fixtures.sh OUT_DIR}
for tool in convert identify tiffcp tiffinfo; do
  command -v "$tool" >/dev/null || { echo "make_tiff_sample_fixtures: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"; mkdir -p "$out"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

convert -size 61x43 gradient:'#103070'-'#f0d020' -fill '#00ff99' -draw 'rectangle 3,3 20,16' \
  -fill '#ff2000' -draw 'circle 40,22 50,30' -type TrueColor "$work/base.png"
convert "$work/base.png" \( -size 43x61 gradient:white-black -rotate 90 \) -alpha off -compose CopyOpacity -composite \
  "PNG32:$work/alpha.png"
convert "$work/base.png" -type TrueColor -depth 8 -compress None "$work/rgb8.tif"
convert "$work/base.png" -type TrueColor -depth 16 -compress None "$work/rgb16.tif"
convert "$work/base.png" -colorspace Gray -depth 8 -compress None "$work/grey8.tif"
convert "$work/alpha.png" -type TrueColorAlpha -depth 8 -compress None "$work/rgba8.tif"
convert "$work/base.png" -colorspace CMYK -depth 16 -compress None "$work/cmyk16.tif"

tiffcp -c lzma "$work/rgb8.tif" "$out/lzma.tif"
tiffcp -c lzma:2 "$work/rgb16.tif" "$out/lzma-predictor16.tif"
tiffcp -c zstd "$work/grey8.tif" "$out/zstd-grey.tif"
tiffcp -c zstd:2 "$work/rgba8.tif" "$out/zstd-predictor-rgba.tif"
tiffcp -c webp:p80 "$work/rgb8.tif" "$out/webp.tif"
tiffcp -c webp:p100 "$work/rgba8.tif" "$out/webp-lossless-rgba.tif"
convert "$work/base.png" -colorspace Gray -depth 12 -compress LZW "$out/grey12.tif"
convert "$work/base.png" -type TrueColor -depth 12 -compress None "$out/rgb12.tif"
convert "$work/alpha.png" -type TrueColorAlpha -depth 12 -compress Zip "$out/rgba12.tif"
convert "$work/base.png" -colorspace CMYK -depth 16 -compress LZW "$out/cmyk16.tif"
tiffcp -c zstd "$work/cmyk16.tif" "$out/cmyk16-zstd.tif"
convert "$work/base.png" -colorspace CMYK -compress JPEG -quality 90 "$out/cmyk-jpeg.tif"
convert "$work/alpha.png" -type TrueColorAlpha -depth 8 -define tiff:alpha=associated -compress LZW "$out/rgba8-assoc.tif"
convert "$work/alpha.png" -type TrueColorAlpha -depth 16 -define tiff:alpha=associated -compress Zip "$out/rgba16-assoc.tif"
convert "$work/alpha.png" -colorspace Gray -depth 8 -define tiff:alpha=associated "$out/grey-assoc.tif"
convert "$work/alpha.png" -type TrueColorAlpha -define tiff:tile-geometry=16x16 -define tiff:alpha=associated \
  "$out/tiled-assoc.tif"
convert "$work/alpha.png" -type TrueColorAlpha -define tiff:tile-geometry=16x16 "$out/tiled-alpha.tif"

# Each file is what its name says, as libtiff's own tool reads it.
check() {
  tiffinfo "$out/$1" 2>/dev/null | grep -q "$2" || { echo "make_tiff_sample_fixtures: $1 lacks \"$2\"" >&2; exit 1; }
}
check lzma.tif "Compression Scheme: LZMA"; check lzma-predictor16.tif "Predictor: horizontal differencing"
check zstd-grey.tif "Compression Scheme: ZSTD"; check zstd-predictor-rgba.tif "Predictor: horizontal differencing"
check webp.tif "Compression Scheme: WEBP"; check webp-lossless-rgba.tif "Compression Scheme: WEBP"
check grey12.tif "Bits/Sample: 12"; check rgb12.tif "Bits/Sample: 12"; check rgba12.tif "Bits/Sample: 12"
check cmyk16.tif "Bits/Sample: 16"; check cmyk16-zstd.tif "Compression Scheme: ZSTD"
check cmyk-jpeg.tif "Compression Scheme: JPEG"; check cmyk-jpeg.tif "Photometric Interpretation: separated"
for f in rgba8-assoc rgba16-assoc grey-assoc tiled-assoc; do check $f.tif "Extra Samples: 1<assoc-alpha>"; done
check tiled-alpha.tif "Extra Samples: 1<unassoc-alpha>"

for f in "$out"/*.tif; do
  convert "$f[0]" -depth 8 "rgba:$f.rgba"
  identify -format '%w %h' "$f[0]" >"$f.size"
done
