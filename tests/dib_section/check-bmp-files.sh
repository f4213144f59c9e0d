#!/usr/bin/env bash
# Runs the DIB-section test, then reads each BMP it wrote back with ImageMagick: the size,
# the colour-map entries (none above 8 bits per pixel) and the number of distinct colours
# must be what the test found in the section.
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
while read -r file size entries colours; do
  got=$(identify -format '%wx%h %k' "$file" 2>&1) || { echo "$file: ImageMagick cannot read it: $got"; status=1; continue; }
  map=$(identify -verbose "$file" | sed -n 's/^ *Colormap entries: *//p')
  if [ "$got" = "$size $colours" ] && [ "${map:-0}" = "$entries" ]; then
    echo "$file: $got, colour-map entries ${map:-0}"
  else
    echo "$file: $got, colour-map entries ${map:-0}; expected $size $colours and $entries entries"
    status=1
  fi
done <dib-sections.txt
exit $status
