#!/usr/bin/env bash
# Runs shown-image.vbs, then reads what it wrote with ImageMagick: the crops of the dragged
# areas against the same area of the fixture, and the rubber band in the pictures taken
# during and after each drag.
#   shown-image-check.sh FIXTURES OUT_DIR files -- COMMAND...
set -u
source "$(dirname "$0")/file-checks.sh"
run_scenario shown-image-check "convert compare identify" "$@"

# The pixel at X Y of a picture as #RRGGBB.
pixel() { convert "$1" -crop "1x1+$2+$3" txt:- | grep -Eo '#[0-9A-F]{6}' | head -1; }
same_as_fixture_area() {
  local ae
  ae=$(compare -alpha off -metric AE "$1" \( "$fixtures/marked.png" -crop 80x60+120+80 +repage \) null: 2>&1)
  [ "$ae" = 0 ] || { echo "  $1: $ae pixels differ from the fixture's 80x60+120+80"; return 1; }
}
# The band's corner and the middle of its top edge are inverted (red turns cyan) while the
# button is held; the same pixels are red again after the release. X1 Y1 X2 are screen
# pixels of the control.
band_drawn_then_erased() {
  local picture=$1 x1=$2 y1=$3 x2=$4 x y
  for x in "$x1" $(( (x1 + x2) / 2 )); do
    y=$y1
    [ "$(pixel "$out/$picture-band.bmp" "$x" "$y")" = "#00FFFF" ] ||
      { echo "  $picture-band.bmp at $x,$y is $(pixel "$out/$picture-band.bmp" "$x" "$y")"; return 1; }
    [ "$(pixel "$out/$picture-released.bmp" "$x" "$y")" = "#FF0000" ] ||
      { echo "  $picture-released.bmp at $x,$y is $(pixel "$out/$picture-released.bmp" "$x" "$y")"; return 1; }
  done
  # Inside the band the picture is untouched.
  [ "$(pixel "$out/$picture-band.bmp" $(( x1 + 5 )) $(( y1 + 5 )))" = "#FF0000" ] ||
    { echo "  $picture-band.bmp is not red inside the band"; return 1; }
}

for crop in zoom2 scrolled; do
  check "$crop.png is the dragged 80x60 of the image at its own pixels" same_as_fixture_area "$out/$crop.png"
done
check "the band at 200 % is drawn while dragged and erased after" band_drawn_then_erased zoom2 242 162 402
check "the band at 300 %, scrolled, is drawn while dragged and erased after" band_drawn_then_erased scrolled 212 152 452
finish_checks
