#!/usr/bin/env bash
# Runs the screenshot scenario and checks with ImageMagick that the image has the
# window's client size and shows what the test control painted: the colour the script
# gave it at the edges and its yellow block in the middle.
#   screenshot-test.sh WORK_DIR COMMAND... (the command gets the image's path appended)
set -u
work=$1
shift
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed"; exit 1; }
mkdir -p "$work"
image=$work/screenshot.bmp
rm -f "$image"
"$@" "Z:$image" || exit $?
[ -s "$image" ] || { echo "no screenshot at $image"; exit 1; }

size=$(identify -format '%wx%h' "$image")
status=0
[ "$size" = 320x240 ] || { echo "screenshot is $size, expected 320x240"; status=1; }
pixel() { convert "$image" -crop "1x1+$1+$2" txt:- | grep -Eo '#[0-9A-F]{6}' | head -1; }
while read -r x y want what; do
  got=$(pixel "$x" "$y")
  if [ "$got" = "$want" ]; then
    echo "pixel $x,$y is $got: $what"
  else
    echo "pixel $x,$y is ${got:-unreadable}, expected $want: $what"
    status=1
  fi
done <<'TABLE'
2 2 #C81E3C top left, in the control's colour set by the script
317 237 #C81E3C bottom right, in the control's colour
160 120 #FFFF00 centre, in the control's yellow block
80 60 #FFFF00 the yellow block's top left corner
79 59 #C81E3C just outside the block
TABLE
exit $status
