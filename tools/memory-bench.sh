#!/usr/bin/env bash
# The host's peak memory with A4 300-dpi colour pages in the page list, measured from the
# Unix side (the resident peak of the host's process): the control scans 10 and then 40
# pages in process, first only scanning, then also showing every page in turn and saving
# them with SaveAllPage2PDF and SaveAllPage2TIF (uncompressed). Prints each peak with its
# phases' times, and the growth per page from 10 to 40 against the bars: 30 MB a page
# (each page's pixels held once) and 5 MB a page (pages waiting on their files).
#   tools/memory-bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
[ -x /usr/bin/time ] || { echo "memory-bench: /usr/bin/time is missing; run tools/setup.sh"; exit 1; }

[ -f build/win64/build.ninja ] || cmake --preset win64 >/dev/null
cmake --build --preset win64 -j3 --target scanner scripthost twain_source >/dev/null
build=$root/build/win64
work=$build/memory-bench
rm -rf "$work" && mkdir -p "$work"
export SCANNER_WINEPREFIX=$work/wineprefix
"$here/wine-prefix.sh" "$SCANNER_WINEPREFIX"
cmake -DSOURCE="$build/tests/twain_source/sane.ds" -P tests/twain_source/InstallSource.cmake >/dev/null
"$here/wine-run" regsvr32 /s "Z:$build/control/scanner.ocx"
win() { local p=$1; p=${p//\//\\}; echo "Z:$p"; }

# One run of the scenario: its peak in kB on the first line, then its log.
run() {
  local pages=$1 mode=$2
  printf 'pages=%d\npage_width=8.27\npage_height=11.69\nresolution=300\npixel_type=rgb\n' "$pages" > "$work/scanner.cfg"
  SCANNER_TWAIN_SOURCE_CONFIG=$(win "$work/scanner.cfg") "$here/with-display.sh" bash -c \
    '/usr/bin/time -f %M -o "$2" "$1/wine-run" "${@:3}"; rc=$?; source "$1/wine-env.sh"; "$WINESERVER" -w; exit $rc' \
    _ "$here" "$work/peak" "$build/tests/host/scripthost.exe" --control SCANNER.ScannerCtrl.1 --name Scanner \
    --size 400x300 "$(win "$root/tests/control/scanner_control/scenarios/memory-bench.vbs")" "$pages" "$mode" \
    "$(win "$work/pages.pdf")" "$(win "$work/pages")" > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }
  tail -1 "$work/peak"
  tr -d '\r' < "$work/log" | grep ' ms: '
  rm -f "$work/pages.pdf" "$work/pages.tif"
}

echo "== host peak memory, A4 pages at 300 dpi colour scanned in process (2480 x 3508, 26 MB of pixels each)"
for mode in scan all; do
  declare -A peak=()
  for pages in 10 40; do
    out=$(run "$pages" "$mode")
    peak[$pages]=$(head -1 <<<"$out")
    phases=$(tail -n +2 <<<"$out" | sed 's/.*\] //; s/^[^A-Za-z]*//' | paste -sd ';' | sed 's/;/; /g')
    printf '%-36s %3d pages: peak %6d MB   %s\n' \
      "$([ "$mode" = scan ] && echo "scan" || echo "scan, show each, PDF and TIFF")" "$pages" \
      $((peak[$pages] / 1024)) "$phases"
  done
  per_page=$(( (peak[40] - peak[10]) / 30 / 1024 ))
  printf '%-36s growth %d MB a page from 10 to 40; bars 30 MB: %s, 5 MB: %s\n' "" "$per_page" \
    "$([ "$per_page" -le 30 ] && echo met || echo MISSED)" "$([ "$per_page" -le 5 ] && echo met || echo MISSED)"
done
