#!/usr/bin/env bash
# The PDF output on 100 A4 pages at 150 dpi colour, in one run: the control scans them from
# the virtual scanner (every page one generated colour page), times SaveAllPage2PDF end to
# end and writes the pages as one uncompressed TIFF; then the PDF writer's C road under
# Wine converts that TIFF beside tiff2pdf -z, img2pdf and tiff2pdf -j -q 90 (natively),
# each with its time and size, and the ratios to tiff2pdf -z against their bars; last the
# writer's phases (reading the frames, compressing them, the rest).
#   tools/output-bench.sh [PAGES] [DPI]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
pages=${1:-100}
dpi=${2:-150}
cd "$root"
for tool in tiff2pdf img2pdf convert; do
  command -v $tool >/dev/null || { echo "output-bench: $tool is missing; run tools/setup.sh"; exit 1; }
done

[ -f build/win64/build.ninja ] || cmake --preset win64 >/dev/null
cmake --build --preset win64 -j3 --target scanner scripthost twain_source tiff2pdf_convert_bench >/dev/null
build=$root/build/win64
work=$build/output-bench
rm -rf "$work" && mkdir -p "$work"
export SCANNER_WINEPREFIX=$work/wineprefix
"$here/wine-prefix.sh" "$SCANNER_WINEPREFIX"
cmake -DSOURCE="$build/tests/twain_source/sane.ds" -P tests/twain_source/InstallSource.cmake >/dev/null
"$here/wine-run" regsvr32 /s "Z:$build/control/scanner.ocx"

# A colour page as a scanned document looks: paper tone with shading and grain, lines of
# text, and a photograph.
convert -size 600x400 -seed 7 plasma:tomato-steelblue -blur 0x4 "$work/photo.png"
text=()
for y in $(seq 150 40 1000) $(seq 1450 40 1650); do text+=(-annotate "+100+$y" "Line $y of the page: the quick brown fox jumps over the lazy dog"); done
convert -size 1240x1754 gradient:'#f7f4ee-#e8e2d6' -attenuate 0.2 +noise Gaussian \
  -fill '#202020' -pointsize 24 "${text[@]}" "$work/photo.png" -geometry +320+1020 -composite \
  -resize $((dpi * 100 / 150))% -density "$dpi" -type TrueColor BMP3:"$work/page.bmp"
win() { local p=$1; p=${p//\//\\}; echo "Z:$p"; }
printf 'pages=%d\npage_width=8.27\npage_height=11.69\nresolution=%d\npixel_type=rgb\nimage_file=%s\n' \
  "$pages" "$dpi" "$(win "$work/page.bmp")" > "$work/scanner.cfg"
export SCANNER_TWAIN_SOURCE_CONFIG=$(win "$work/scanner.cfg")

echo "== $pages A4 pages at $dpi dpi colour: SaveAllPage2PDF end to end under Wine"
log=$("$here/with-display.sh" bash -c '"$1/wine-run" "${@:2}"; rc=$?; source "$1/wine-env.sh"; "$WINESERVER" -w; exit $rc' \
  _ "$here" "$build/tests/host/scripthost.exe" --control SCANNER.ScannerCtrl.1 --name Scanner --size 400x300 \
  "$(win "$root/tests/control/scanner_control/scenarios/output-bench.vbs")" "$(win "$work/control.pdf")" \
  "$(win "$work/pages")" "$pages" 2>&1) || { echo "$log"; exit 1; }
end_to_end=$(sed -n 's/.*SaveAllPage2PDF ms: \([0-9]*\).*/\1/p' <<<"$log")
tiff_write=$(sed -n 's/.*SaveAllPage2TIF ms: \([0-9]*\).*/\1/p' <<<"$log")
tiff=$work/pages.tif

ms() { local s=$(date +%s%N); "$@" >/dev/null 2>&1; echo $(( ($(date +%s%N) - s) / 1000000 )); }
# The writer prints its total and the times of its first two phases.
read -r ours ours_read ours_flate < <("$here/wine-run" "$build/tests/tiff2pdf/tiff2pdf_convert_bench.exe" \
  "$(win "$tiff")" "$(win "$work/ours.pdf")" | tr -d '\r')
read -r ours_jpeg jpeg_read ours_dct < <("$here/wine-run" "$build/tests/tiff2pdf/tiff2pdf_convert_bench.exe" \
  "$(win "$tiff")" "$(win "$work/ours-j90.pdf")" 90 | tr -d '\r')
zip=$(ms tiff2pdf -z -o "$work/tiff2pdf-z.pdf" "$tiff")
img=$(ms img2pdf -o "$work/img2pdf.pdf" "$tiff")
jpeg=$(ms tiff2pdf -j -q 90 -o "$work/tiff2pdf-j90.pdf" "$tiff")
size() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "input: $(size "$tiff") bytes, $(tiffinfo "$tiff" 2>/dev/null | grep -c '^TIFF Directory') pages"
printf '%-36s %9s %12s %8s %8s\n' "converter" "ms" "bytes" "time x" "size x"
row() { printf '%-36s %9s %12s %8s %8s\n' "$1" "$2" "$(size "$3")" "$(ratio "$2" "$zip")" \
          "$(ratio "$(size "$3")" "$(size "$work/tiff2pdf-z.pdf")")"; }
row "tiff2pdf -z (native)" "$zip" "$work/tiff2pdf-z.pdf"
row "ours, Flate (Wine)" "$ours" "$work/ours.pdf"
row "img2pdf (native)" "$img" "$work/img2pdf.pdf"
row "tiff2pdf -j -q 90 (native)" "$jpeg" "$work/tiff2pdf-j90.pdf"
row "ours, JPEG 90 (Wine)" "$ours_jpeg" "$work/ours-j90.pdf"
row "SaveAllPage2PDF end to end (Wine)" "$end_to_end" "$work/control.pdf"
row "SaveAllPage2TIF, uncompressed (Wine)" "$tiff_write" "$tiff"
echo "phases of ours, Flate: frames read $ours_read ms, Flate $ours_flate ms, objects and writes $((ours - ours_read - ours_flate)) ms"
echo "phases of ours, JPEG 90: frames read $jpeg_read ms, JPEG $ours_dct ms, objects and writes $((ours_jpeg - jpeg_read - ours_dct)) ms"
echo "phases of SaveAllPage2PDF: the pages' temporary TIFF about as SaveAllPage2TIF, then the writer as ours, Flate"
verdict() { awk -v a="$1" -v b="$2" -v bar="$3" 'BEGIN { print (a <= bar * b ? "met" : "MISSED") }'; }
echo "bars: ours <= 0.80x tiff2pdf -z in time ($(verdict "$ours" "$zip" 0.8)) and <= 1.10x in size;" \
  "end to end <= 1.00x ($(verdict "$end_to_end" "$zip" 1.0))"
for f in ours.pdf control.pdf; do qpdf --check "$work/$f" >/dev/null && echo "qpdf --check $f: ok"; done
