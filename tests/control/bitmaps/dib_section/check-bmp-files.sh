#!/usr/bin/env bash
# Runs the DIB-section test, then reads each BMP it wrote back with ImageMagick: the size,
# the colour-map entries (none above 8 bits per pixel) and the number of distinct colours
# must be what the test found in the section, and the depth the bits per pixel of its case.
# ImageMagick gives an indexed file its bits per pixel as depth (%z) but reads 16, 24 and
# 32 bits alike as 8 bits a channel, so the bit count of the file's header (the 2 bytes at
# offset 28) is checked as well.
#   check-bmp-files.sh WORK_DIR -- COMMAND...
set -u
work=$1
shift
[ "${1:-}" = "--" ] || { echo "check-bmp-files: no command after --"; exit 2; }
shift
command -v identify >/dev/null || { echo "ImageMagick's identify is not installed"; exit 1; }
rm -rf "$work"; mkdir -p "$work"; cd "$work" || exit 1
"$@" || exit $?
[ -s dib-sections.txt ] || { echo "the test wrote no manifest"; exit 1; }
status=0
while read -r file size entries colours bits; do
  got=$(identify -format '%wx%h %k' "$file" 2>&1) || { echo "$file: ImageMagick cannot read it: $got"; status=1; continue; }
  map=$(identify -verbose "$file" | sed -n 's/^ *Colormap entries: *//p')
  header=$(od -An -tu2 -j28 -N2 "$file" | tr -d ' ')
  depth=$(identify -format '%z' "$file")
  [ "$bits" -le 8 ] && want_depth=$bits || want_depth=8
  if [ "$got" = "$size $colours" ] && [ "${map:-0}" = "$entries" ] && [ "$header" = "$bits" ] &&
     [ "$depth" = "$want_depth" ]; then
    echo "$file: $got, colour-map entries ${map:-0}, $header bits per pixel, depth $depth"
  else
    echo "$file: $got, colour-map entries ${map:-0}, $header bits per pixel, depth $depth;" \
         "expected $size $colours, $entries entries, $bits bits per pixel, depth $want_depth"
    status=1
  fi
done <dib-sections.txt
exit $status
