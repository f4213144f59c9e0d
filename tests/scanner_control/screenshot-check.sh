#!/usr/bin/env bash
# Runs a scenario that writes a screenshot of the control to the path appended to its
# command, and checks with ImageMagick that the picture is a readable image of the
# window's size. The control's area is the viewer, which shows no page yet, so what it
# holds is not checked.
#   screenshot-check.sh WORK_DIR WIDTHxHEIGHT COMMAND...
set -u
work=$1
size=$2
shift 2
command -v identify >/dev/null || { echo "ImageMagick's identify is not installed"; exit 1; }
mkdir -p "$work"
image=$work/control.bmp
rm -f "$image"
"$@" "Z:$image" || exit $?
[ -s "$image" ] || { echo "no screenshot at $image"; exit 1; }
got=$(identify -format '%wx%h' "$image" 2>&1) || { echo "ImageMagick cannot read $image: $got"; exit 1; }
if [ "$got" != "$size" ]; then
  echo "the screenshot is $got, expected $size"
  exit 1
fi
echo "the screenshot is $got; colours in it: $(identify -format '%k' "$image")"
