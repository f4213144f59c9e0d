#!/usr/bin/env bash
# Runs rotate-flip.vbs, then compares each saved picture with ImageMagick's turn or
# mirror of the picture saved before it.
#   rotate-flip-check.sh FIXTURES OUT_DIR turns|turn-then-mirror -- COMMAND...
# turns: every turn and mirror but those of Rotate90FlipX and Rotate270FlipX (Rotate 4, 6,
#   8 and 10). turn-then-mirror: those; Wine 8's GDI+ mirrors before it turns there, which
#   swaps transpose and transverse: under Wine that result is reported as a skip.
set -u
source "$(dirname "$0")/file-checks.sh"
run_scenario rotate-flip-check "convert compare" "$@"

# matches FILE SOURCE [convert options]: FILE has the pixels of SOURCE put through them.
matches() {
  local file=$1 source=$2; shift 2
  case $source in /*) ;; *) source=$out/$source ;; esac
  convert "$source" "$@" "$refs/$file" && [ "$(compare -alpha off -metric AE "$out/$file" "$refs/$file" null: 2>&1)" = 0 ]
}
gapped=0
# Rows of "file|picture before|convert options|what Wine's GDI+ gives instead".
if [ "$mode" = turns ]; then
  rows=("before.png|$fixtures/turn.png||"
        "rotate-0.png|before.png|-rotate 90|" "rotate-1.png|before.png|-rotate 180|"
        "rotate-2.png|before.png|-rotate 270|" "rotate-3.png|before.png|-flop|" "rotate-5.png|before.png|-flip|"
        "rotate-7.png|before.png|-flip|" "rotate-9.png|before.png|-flop|" "rotate-11.png|before.png||"
        "rotate-12.png|before.png||" "rotate-minus-1.png|before.png||" "rotate90.png|before.png|-rotate 90|"
        "rotate180.png|before.png|-rotate 180|" "rotate270.png|before.png|-rotate 270|" "rotate90-4.png|before.png||"
        "rotate-0-3.png|before.png|-rotate 90 -flop|" "marks-turned.png|marks-before.png|-rotate 90|"
        "marks-again.png|marks-before.png||")
elif [ "$mode" = turn-then-mirror ]; then
  rows=("rotate-4.png|before.png|-transpose|-transverse" "rotate-10.png|before.png|-transpose|-transverse"
        "rotate-6.png|before.png|-transverse|-transpose" "rotate-8.png|before.png|-transverse|-transpose"
        "rotate-4-rotate270.png|before.png|-transpose -rotate 270|-flop")
else
  echo "rotate-flip-check: unknown mode $mode"; exit 2
fi
for row in "${rows[@]}"; do
  IFS='|' read -r file source options wine <<<"$row"
  # shellcheck disable=SC2086
  if matches "$file" "$source" $options; then
    echo "ok: $file is $(basename "$source")${options:+ $options}"
  elif [ $on_wine = 1 ] && [ -n "$wine" ] && matches "$file" "$source" $wine; then
    echo "not as on Windows: $file is $(basename "$source") $wine, not $options"
    gapped=1
  else
    echo "FAILED: $file is not $(basename "$source")${options:+ $options}"
    status=1
  fi
done
if [ $status = 0 ] && [ $gapped = 1 ]; then
  echo "skipped: Wine 8's GDI+ RotateFlip mirrors before it turns for Rotate90FlipX and Rotate270FlipX"
  exit 77
fi
exit $status
