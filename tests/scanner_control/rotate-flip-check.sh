#!/usr/bin/env bash
# Runs rotate-flip.vbs, then compares each saved picture with ImageMagick's turn or
# mirror of the picture saved before it.
#   rotate-flip-check.sh FIXTURES OUT_DIR -- COMMAND...
set -u
fixtures=$1
out=$2
shift 2
[ "${1:-}" = "--" ] || { echo "rotate-flip-check: no command after --"; exit 2; }
shift
for tool in convert compare; do
  command -v "$tool" >/dev/null || { echo "rotate-flip-check: $tool is not installed"; exit 1; }
done
refs=$out-references
rm -rf "$out" "$refs"; mkdir -p "$out" "$refs"
"$@" || exit $?

status=0
same_as() {
  local ae
  ae=$(compare -alpha off -metric AE "$1" "$2" null: 2>&1)
  [ "$ae" = 0 ] || { echo "  $1: $ae pixels differ from $2"; return 1; }
}
# Rows of "file picture-before [convert options]".
for row in "before.png $fixtures/turn.png" \
           "rotate-0.png before.png -rotate 90" "rotate-1.png before.png -rotate 180" "rotate-2.png before.png -rotate 270" \
           "rotate-3.png before.png -flop" "rotate-4.png before.png -transpose" "rotate-5.png before.png -flip" \
           "rotate-6.png before.png -transverse" "rotate-7.png before.png -flip" "rotate-8.png before.png -transverse" \
           "rotate-9.png before.png -flop" "rotate-10.png before.png -transpose" "rotate-11.png before.png" \
           "rotate-12.png before.png" "rotate-minus-1.png before.png" "rotate90.png before.png -rotate 90" \
           "rotate180.png before.png -rotate 180" "rotate270.png before.png -rotate 270" "rotate90-4.png before.png" \
           "rotate-0-3.png before.png -rotate 90 -flop" "rotate-4-rotate270.png before.png -transpose -rotate 270" \
           "marks-turned.png marks-before.png -rotate 90" "marks-again.png marks-before.png"; do
  read -r file source options <<<"$row"
  case $source in /*) ;; *) source=$out/$source ;; esac
  # shellcheck disable=SC2086
  if convert "$source" $options "$refs/$file" && same_as "$out/$file" "$refs/$file"; then
    echo "ok: $file is $(basename "$source")${options:+ $options}"
  else
    echo "FAILED: $file is not $(basename "$source")${options:+ $options}"
    status=1
  fi
done
exit $status
