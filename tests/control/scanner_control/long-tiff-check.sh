#!/usr/bin/env bash
# A TIFF of 200 frames in the control: make_long_tiff.py writes it (and its first 20
# frames alone) into OUT, ImageMagick decodes every frame of it, timed in this run and
# handed to the command (the page-list test's TwoHundredFrames...), which loads, pages
# through and saves it in the control. The saved file must then hold the 200 frames in
# order, each the pixels of the loaded one, as tiffinfo and ImageMagick read them.
#   long-tiff-check.sh OUT -- COMMAND [ARG...]
set -u
out=$1
shift 2
here=$(cd "$(dirname "$0")" && pwd)
for tool in python3 convert compare tiffinfo; do
  command -v "$tool" >/dev/null || { echo "long-tiff-check: $tool is missing; run tools/setup.sh"; exit 1; }
done
rm -rf "$out" && mkdir -p "$out"
python3 "$here/make_long_tiff.py" "$out" || { echo "long-tiff-check: the files could not be written"; exit 1; }

# The pixel cache of the distribution's ImageMagick policy holds 50 of these frames, not
# 200: four runs of 50 decode them all.
start=$(date +%s.%N)
for scenes in 0-49 50-99 100-149 150-199; do
  convert -quiet "$out/frames200.tif[$scenes]" null: || { echo "long-tiff-check: ImageMagick cannot decode the frames"; exit 1; }
done
magick=$(echo "$(date +%s.%N) - $start" | bc)
echo "long-tiff-check: ImageMagick decoded the 200 frames in $magick s"

SCANNER_LONG_TIFF_DIR="Z:$out" SCANNER_MAGICK_SECONDS=$magick "$@" || { echo "long-tiff-check: the control's test failed"; exit 1; }

failures=0
saved=$out/saved.tif
widths=$(tiffinfo "$saved" 2>/dev/null | sed -n 's/^ *Image Width: \([0-9]*\) .*/\1/p' | tr '\n' ' ')
expected=$(seq -s ' ' 800 999)' '
if [ "$widths" != "$expected" ]; then
  echo "FAILED: the saved file's frame widths are '$widths'"
  failures=$((failures + 1))
fi
for frame in 0 57 123 199; do
  differing=$(compare -metric AE "$out/frames200.tif[$frame]" "$saved[$frame]" null: 2>&1)
  if [ "$differing" != 0 ]; then
    echo "FAILED: frame $frame of the saved file differs from the loaded one in $differing pixels"
    failures=$((failures + 1))
  fi
done
rm -f "$saved"
if [ $failures != 0 ]; then
  echo "long-tiff-check: $failures check(s) failed"
  exit 1
fi
echo "long-tiff-check: 200 frames loaded, paged through and saved, their widths and pixels kept"
