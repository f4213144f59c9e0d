#!/usr/bin/env bash
# The PDF output on two kinds of page, 10 A4 pages at 300 dpi colour each (or as many as
# asked, at the resolution asked), in one run: near-white pages (white paper, a few lines
# of text) and scanner-like pages (paper tone with shading and sensor grain, lines of
# text and a photograph). For each kind the control scans the pages from the virtual
# scanner (every page the same generated page), times SaveAllPage2PDF end to end and writes
# the pages as one uncompressed TIFF; native tiff2pdf -z and img2pdf convert that TIFF,
# and the PDF road of the save runs once more under Wine phase by phase on the same pages
# (the pages read, the temporary TIFF of deflated strips, the conversion with its frames
# read, Flate and the rest), each with its time and size and the ratios to tiff2pdf -z,
# the end-to-end save against its bar (1.0x on near-white pages, 0.2x on scanner-like).
#   tools/output-bench.sh [PAGES] [DPI]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
pages=${1:-10}
dpi=${2:-300}
cd "$root"
for tool in tiff2pdf img2pdf convert qpdf; do
  command -v $tool >/dev/null || { echo "output-bench: $tool is missing; run tools/setup.sh"; exit 1; }
done

[ -f build/win64/build.ninja ] || cmake --preset win64 >/dev/null
cmake --build --preset win64 -- -j3 scanner scripthost twain_source tiff2pdf_convert_bench >/dev/null
build=$root/build/win64
work=$build/output-bench
rm -rf "$work" && mkdir -p "$work"
trap 'rm -f "$work"/*/*.tif' EXIT
export SCANNER_WINEPREFIX=$work/wineprefix
"$here/wine-prefix.sh" "$SCANNER_WINEPREFIX"
cmake -DSOURCE="$build/tests/twain_source/sane.ds" -P tests/twain_source/InstallSource.cmake >/dev/null
"$here/wine-run" regsvr32 /s "Z:$build/control/scanner.ocx"
win() { local p=$1; p=${p//\//\\}; echo "Z:$p"; }
ms() { local s=$(date +%s%N); "$@" >/dev/null 2>&1; echo $(( ($(date +%s%N) - s) / 1000000 )); }
size() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v a="$1" -v b="$2" -v bar="$3" 'BEGIN { print (a <= bar * b ? "met" : "MISSED") }'; }

# The page of each kind at 150 dpi, scaled to the resolution asked.
make_page() {
  local kind=$1 out=$2 text=()
  for y in $(seq 150 40 1000) $(seq 1450 40 1650); do
    text+=(-annotate "+100+$y" "Line $y of the page: the quick brown fox jumps over the lazy dog")
  done
  if [ "$kind" = near-white ]; then
    convert -size 1240x1754 xc:'#fdfdfc' -fill '#303030' -pointsize 24 "${text[@]:0:18}" \
      -resize $((dpi * 100 / 150))% -density "$dpi" -type TrueColor BMP3:"$out"
  else
    convert -size 600x400 -seed 7 plasma:tomato-steelblue -blur 0x4 "$work/photo.png"
    convert -size 1240x1754 gradient:'#f7f4ee-#e8e2d6' -attenuate 0.2 +noise Gaussian \
      -fill '#202020' -pointsize 24 "${text[@]}" "$work/photo.png" -geometry +320+1020 -composite \
      -resize $((dpi * 100 / 150))% -density "$dpi" -type TrueColor BMP3:"$out"
  fi
}

bench_kind() {
  local kind=$1 bar=$2 dir=$work/$1
  mkdir -p "$dir"
  make_page "$kind" "$dir/page.bmp"
  printf 'pages=%d\npage_width=8.27\npage_height=11.69\nresolution=%d\npixel_type=rgb\nimage_file=%s\n' \
    "$pages" "$dpi" "$(win "$dir/page.bmp")" > "$dir/scanner.cfg"
  local log
  log=$(SCANNER_TWAIN_SOURCE_CONFIG=$(win "$dir/scanner.cfg") "$here/with-display.sh" bash -c \
    '"$1/wine-run" "${@:2}"; rc=$?; source "$1/wine-env.sh"; "$WINESERVER" -w; exit $rc' \
    _ "$here" "$build/tests/host/scripthost.exe" --control SCANNER.ScannerCtrl.1 --name Scanner --size 400x300 \
    "$(win "$root/tests/control/scanner_control/scenarios/output-bench.vbs")" "$(win "$dir/control.pdf")" \
    "$(win "$dir/pages")" "$pages" 2>&1) || { echo "$log"; exit 1; }
  local end_to_end tiff=$dir/pages.tif
  end_to_end=$(sed -n 's/.*SaveAllPage2PDF ms: \([0-9]*\).*/\1/p' <<<"$log")
  local read temporary conversion frames flate
  read -r read temporary conversion frames flate < <("$here/wine-run" \
    "$build/tests/tiff2pdf/tiff2pdf_convert_bench.exe" "$(win "$tiff")" "$(win "$dir/temporary.tif")" \
    "$(win "$dir/ours.pdf")" | tr -d '\r')
  local temporary_bytes
  temporary_bytes=$(size "$dir/temporary.tif")
  local zip img
  zip=$(ms tiff2pdf -z -o "$dir/tiff2pdf-z.pdf" "$tiff")
  img=$(ms img2pdf -o "$dir/img2pdf.pdf" "$tiff")
  echo
  echo "== $pages A4 pages at $dpi dpi colour, $kind: $(size "$tiff") bytes of pixels"
  printf '%-40s %9s %12s %8s %8s\n' "" "ms" "bytes" "time x" "size x"
  row() { printf '%-40s %9s %12s %8s %8s\n' "$1" "$2" "$(size "$3")" "$(ratio "$2" "$zip")" \
            "$(ratio "$(size "$3")" "$(size "$dir/tiff2pdf-z.pdf")")"; }
  row "tiff2pdf -z (native)" "$zip" "$dir/tiff2pdf-z.pdf"
  row "img2pdf (native)" "$img" "$dir/img2pdf.pdf"
  row "SaveAllPage2PDF end to end (Wine)" "$end_to_end" "$dir/control.pdf"
  row "its road phase by phase (Wine)" "$((read + temporary + conversion))" "$dir/ours.pdf"
  printf '  %-38s %9s\n' "pages read (the page before compressed)" "$read"
  printf '  %-38s %9s %12s\n' "temporary TIFF (compression waited)" "$temporary" "$temporary_bytes"
  printf '  %-38s %9s\n' "conversion" "$conversion"
  printf '    %-36s %9s\n' "frames read (strips taken as they are)" "$frames" "Flate of other frames" "$flate" \
    "objects and writes" "$((conversion - frames - flate))"
  echo "bar: SaveAllPage2PDF <= ${bar}x tiff2pdf -z: $(verdict "$end_to_end" "$zip" "$bar")"
  for f in ours.pdf control.pdf; do qpdf --check "$dir/$f" >/dev/null && echo "qpdf --check $f: ok"; done
}

bench_kind near-white 1.0
bench_kind scanner-like 0.2
