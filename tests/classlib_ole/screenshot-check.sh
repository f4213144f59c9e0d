#!/usr/bin/env bash
# Runs the screenshot scenario and checks with ImageMagick that the picture has the
# window's size and shows what the control's OnDraw paints: the colour the script gave
# it, and the yellow block over the middle half.
#   screenshot-check.sh WORK_DIR COMMAND... (the command gets the picture's path appended)
set -u
work=$1
shift
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed"; exit 1; }
mkdir -p "$work"
image=$work/control.bmp
rm -f "$image"
"$@" "Z:$image" || exit $?
[ -s "$image" ] || { echo "no screenshot at $image"; exit 1; }
status=0
size=$(identify -format '%wx%h' "$image")
[ "$size" = 400x300 ] || { echo "the picture is $size, expected 400x300"; status=1; }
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
3 3 #C81E3C top left: the colour the script set
396 296 #C81E3C bottom right
200 150 #FFFF00 the middle: the block
100 75 #FFFF00 the block's top left corner
99 74 #C81E3C just outside it
300 225 #C81E3C just past its bottom right corner
TABLE
exit $status
