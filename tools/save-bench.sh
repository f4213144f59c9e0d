#!/usr/bin/env bash
# Save under Wine on an A4 page at 300 dpi shown at 100 %, beside ImageMagick's convert
# doing the same conversions from the same source in the same run: png, jpg (quality
# 100), tif (LZW) and pcx, in colour and in grey. Prints both times, their ratio and the
# bar of 1.0x ImageMagick's time.
#   tools/save-bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
command -v convert >/dev/null || { echo "save-bench: ImageMagick's convert is not installed"; exit 1; }

[ -f build/win64/build.ninja ] || cmake --preset win64 >/dev/null
cmake --build --preset win64 -j3 --target save_bench >/dev/null
build=$root/build/win64
work=$build/save-bench
rm -rf "$work/files"; mkdir -p "$work/files"
source=$work/a4.png
[ -s "$source" ] || convert -size 2480x3508 gradient:white-'#3060a0' -fill '#c02020' -draw 'rectangle 200,300 2280,900' \
  -fill black -draw 'circle 1240,2200 1240,1500' -type TrueColor "PNG24:$source"
# A prefix of its own, so that a test run's fresh prefix does not disturb it.
export SCANNER_WINEPREFIX=$work/wineprefix
"$here/wine-prefix.sh" "$SCANNER_WINEPREFIX"
"$here/wine-run" regsvr32 /s "Z:$build/control/scanner.ocx"
control=$("$here/with-display.sh" bash -c '"$1/wine-run" "${@:2}"; rc=$?; source "$1/wine-env.sh"; "$WINESERVER" -w; exit $rc' \
  _ "$here" "$build/tests/control/scanner_control/save_bench.exe" "Z:$source" "Z:$work/files/control")

# The best of three runs of convert, in milliseconds.
peer() {
  local best=
  for _ in 1 2 3; do
    local start end
    start=$(date +%s%N)
    convert "$source" "$@"
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    [ -z "$best" ] || [ "$ms" -lt "$best" ] && best=$ms
  done
  echo "$best"
}
declare -A options=([png]="" [jpg]="-quality 100" [tif]="-compress LZW" [pcx]="")
echo "Save of an A4 page (2480 x 3508) at 300 dpi shown at 100 %, best of three, beside ImageMagick $(convert -version | head -1 | cut -d' ' -f3)"
printf '%-5s %-7s %10s %14s %7s  %s\n' type picture "Save ms" "convert ms" ratio "bar 1.0x"
while read -r _ type picture ms; do
  grey=
  [ "$picture" = grey ] && grey="-grayscale Rec601Luma"
  # shellcheck disable=SC2086
  theirs=$(peer $grey ${options[$type]} "$work/files/peer.$type")
  ratio=$(python3 -c "print(f'{$ms / max($theirs, 1):.2f}')")
  verdict=$(python3 -c "print('met' if $ms <= $theirs else 'MISSED')")
  printf '%-5s %-7s %10s %14s %6sx  %s\n' "$type" "$picture" "$ms" "$theirs" "$ratio" "$verdict"
done <<<"$(grep '^save ' <<<"$control" | tr -d '\r')"
exit 0
