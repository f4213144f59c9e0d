#!/usr/bin/env bash
# Runs a scenario that writes a screenshot of the control to the path appended to its
# command, and checks with ImageMagick that the picture is a readable image of the
# window's size, that each given pixel has its colour and that each given region holds
# between MIN and MAX pixels of a colour.
# A box check takes the bounding box of what is not black inside a frame of EDGE pixels
# (a control's client edge) and compares it, in the coordinates within that frame, with
# WxH+X+Y to within a pixel.
#   screenshot-check.sh WORK_DIR WIDTHxHEIGHT ["X Y #RRGGBB what" | "region X Y W H #RRGGBB MIN MAX what" |
#                       "box EDGE WxH+X+Y what"]... -- COMMAND...
set -u
work=$1
size=$2
shift 2
pixels=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do pixels+=("$1"); shift; done
[ "${1:-}" = "--" ] || { echo "screenshot-check: no command after --"; exit 2; }
shift
for tool in identify convert; do
  command -v $tool >/dev/null || { echo "ImageMagick's $tool is not installed"; exit 1; }
done
mkdir -p "$work"
image=$work/screenshot.bmp
rm -f "$image"
"$@" "Z:$image" || exit $?
[ -s "$image" ] || { echo "no screenshot at $image"; exit 1; }
got=$(identify -format '%wx%h' "$image" 2>&1) || { echo "ImageMagick cannot read $image: $got"; exit 1; }
status=0
if [ "$got" = "$size" ]; then
  echo "the screenshot is $got; colours in it: $(identify -format '%k' "$image")"
else
  echo "the screenshot is $got, expected $size"
  status=1
fi
pixel() { convert "$image" -crop "1x1+$1+$2" txt:- | grep -Eo '#[0-9A-F]{6}' | head -1; }
# Pixels of the region W x H at X, Y whose every channel is within 25% of the colour.
count() {
  convert "$image" -crop "$3x$4+$1+$2" +repage \( +clone -fill "$5" -colorize 100 \) -compose difference \
    -composite -separate -evaluate-sequence max -threshold 25% -negate -format '%[fx:round(mean*w*h)]' info:
}
# The box of what is not black, in the frame's coordinates: a black border first, so an
# image at 0, 0 still leaves the corners black.
box() {
  convert "$image" -shave "$1x$1" -bordercolor black -border 1 -fuzz 10% -format '%@' info:
}
within() { local d=$(( $1 - $2 )); [ "$d" -ge -1 ] && [ "$d" -le 1 ]; }
for row in "${pixels[@]}"; do
  if [ "${row%% *}" = box ]; then
    read -r _ edge want what <<<"$row"
    got=$(box "$edge")
    IFS='x+' read -r gw gh gx gy <<<"$got"
    IFS='x+' read -r ww wh wx wy <<<"$want"
    if [ -n "$gy" ] && within "$gw" "$ww" && within "$gh" "$wh" && within $(( gx - 1 )) "$wx" && within $(( gy - 1 )) "$wy"; then
      echo "box ${gw}x$gh+$(( gx - 1 ))+$(( gy - 1 )): $what"
    else
      echo "box ${gw:-?}x${gh:-?}+$(( ${gx:-1} - 1 ))+$(( ${gy:-1} - 1 )), expected $want: $what"
      status=1
    fi
    continue
  fi
  if [ "${row%% *}" = region ]; then
    read -r _ x y w h colour min max what <<<"$row"
    got=$(count "$x" "$y" "$w" "$h" "$colour")
    if [ -n "$got" ] && [ "$got" -ge "$min" ] && [ "$got" -le "$max" ]; then
      echo "region ${w}x$h+$x+$y has $got pixels of $colour: $what"
    else
      echo "region ${w}x$h+$x+$y has ${got:-unreadable} pixels of $colour, expected $min to $max: $what"
      status=1
    fi
    continue
  fi
  read -r x y want what <<<"$row"
  got=$(pixel "$x" "$y")
  if [ "$got" = "$want" ]; then
    echo "pixel $x,$y is $got: $what"
  else
    echo "pixel $x,$y is ${got:-unreadable}, expected $want: $what"
    status=1
  fi
done
exit $status
