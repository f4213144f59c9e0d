#!/usr/bin/env bash
# Runs a scenario that writes screenshots NAME.bmp of the control into WORK_DIR, then
# checks them with ImageMagick. The page is drawn at 2, 2 of a screenshot (the viewer's
# client edge).
#   colour-check.sh FIXTURES WORK_DIR [check]... -- COMMAND...
# checks:
#   "patches NAME [convert options]"  the centre of each of patches.bmp's six patches is
#       within 2 of the fixture put through the options by ImageMagick
#   "only NAME X Y W H bw|grey"       every pixel of the region is black or white, or grey
#   "coloured NAME X Y W H"           some pixel of the region has channels 64 or more apart
#   "marks NAME W H [TOL]"            the page of W x H shows its four black corner marks and
#       a white pixel just inside them, each within TOL (default 2)
set -u
fixtures=$1
work=$2
shift 2
checks=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do checks+=("$1"); shift; done
[ "${1:-}" = "--" ] || { echo "colour-check: no command after --"; exit 2; }
shift
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed"; exit 1; }
rm -rf "$work"; mkdir -p "$work"
"$@" || exit $?

# "r g b" of one pixel.
rgb() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | sed -E 's/^[^(]*\(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3/'; }
near() {
  local a b tolerance=${3:-2}
  read -r -a a <<<"$1"; read -r -a b <<<"$2"
  for i in 0 1 2; do
    local d=$(( ${a[$i]%.*} - ${b[$i]%.*} ))
    [ "$d" -ge "-$tolerance" ] && [ "$d" -le "$tolerance" ] || return 1
  done
}
# Distinct colours of a region as "r g b" lines.
colours() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 -unique-colors txt:- | tail -n +2 |
    sed -E 's/^[^(]*\(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3/'
}
status=0
fail() { echo "FAILED: $*"; status=1; }
for row in "${checks[@]}"; do
  read -r kind name rest <<<"$row"
  shot=$work/$name.bmp
  [ -s "$shot" ] || { fail "$name: no screenshot"; continue; }
  case $kind in
  patches)
    expected=$work/$name-expected.png
    eval "convert '$fixtures/patches.bmp' $rest -depth 8 '$expected'" || { fail "$name: convert $rest"; continue; }
    ok=1
    for i in 0 1 2 3 4 5; do
      x=$(( i * 20 + 10 ))
      got=$(rgb "$shot" $(( x + 2 )) 22); want=$(rgb "$expected" $x 20)
      near "$got" "$want" || { ok=0; echo "$name: patch $i is $got, ImageMagick gives $want"; }
    done
    [ $ok = 1 ] && echo "$name: the six patches are within 2 of ImageMagick's ${rest:-fixture}" || fail "$name patches"
    ;;
  only)
    read -r x y w h what <<<"$rest"
    bad=$(colours "$shot" "$x" "$y" "$w" "$h" | while read -r r g b; do
      r=${r%.*}; g=${g%.*}; b=${b%.*}
      if [ "$what" = bw ]; then [ "$r$g$b" = 000 ] || [ "$r$g$b" = 255255255 ] || echo "$r,$g,$b"
      else [ "$r" = "$g" ] && [ "$g" = "$b" ] || echo "$r,$g,$b"; fi
    done | head -3 | tr '\n' ' ')
    [ -z "$bad" ] && echo "$name: ${w}x$h+$x+$y holds only $what pixels" || fail "$name: ${w}x$h+$x+$y has $bad"
    ;;
  coloured)
    read -r x y w h <<<"$rest"
    found=$(colours "$shot" "$x" "$y" "$w" "$h" | while read -r r g b; do
      r=${r%.*}; g=${g%.*}; b=${b%.*}
      max=$r; min=$r
      for c in $g $b; do [ "$c" -gt "$max" ] && max=$c; [ "$c" -lt "$min" ] && min=$c; done
      [ $(( max - min )) -ge 64 ] && echo "$r,$g,$b"
    done | head -1)
    [ -n "$found" ] && echo "$name: ${w}x$h+$x+$y has colour ($found)" || fail "$name: ${w}x$h+$x+$y has no colour"
    ;;
  marks)
    read -r w h tolerance <<<"$rest"
    tolerance=${tolerance:-2}
    ok=1
    for corner in "5 5" "$(( w - 4 )) 5" "5 $(( h - 4 ))" "$(( w - 4 )) $(( h - 4 ))"; do
      read -r cx cy <<<"$corner"
      got=$(rgb "$shot" $(( cx + 2 )) $(( cy + 2 )))
      near "$got" "0 0 0" "$tolerance" || { ok=0; echo "$name: corner mark at $cx,$cy is $got"; }
    done
    got=$(rgb "$shot" 14 14)
    near "$got" "255 255 255" "$tolerance" || { ok=0; echo "$name: inside the marks is $got"; }
    [ $ok = 1 ] && echo "$name: the ${w}x$h page shows its four corner marks (within $tolerance)" || fail "$name marks"
    ;;
  *) fail "unknown check $kind" ;;
  esac
done
exit $status
