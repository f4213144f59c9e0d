#!/usr/bin/env bash
# Runs a scenario that writes a screenshot of the control to the path appended to its
# command, and checks with ImageMagick that the picture is a readable image of the
# window's size and that each given pixel has its colour.
#   screenshot-check.sh WORK_DIR WIDTHxHEIGHT ["X Y #RRGGBB what"]... -- COMMAND...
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
for row in "${pixels[@]}"; do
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
