#!/usr/bin/env bash
# Big jobs end to end under Wine, as a user runs them: the virtual scanner gives PAGES A4
# 300-dpi colour pages of noise (26 MB of pixels each, which no compression makes smaller,
# so every output holds as many bytes as pixels and 200 pages take each one past 4 GiB),
# and the command (the scripted host with big-jobs.vbs, which gets OUT and PAGES) saves
# them with SaveAllPage2PDF and SaveAllPage2TIF, scans them again directly into a folder
# and merges that with DirectMergeTIF and DirectMergePDF. Each output is read here by
# tools of their own as the script hands it over, and deleted before the next is written:
# the page count (pdfinfo, tiffinfo), the file's structure (qpdf --check; the TIFF's
# compression and its kind, a BigTIFF exactly where the file passes 4 GiB), and the last
# page's pixels against the scanned page (pdfimages, ImageMagick).
#   big-jobs-check.sh OUT PAGES -- COMMAND [ARG...]
set -u
out=$1
pages=$2
shift 3
for tool in convert compare identify pdfinfo pdfimages qpdf tiffinfo; do
  command -v "$tool" >/dev/null || { echo "big-jobs-check: $tool is missing; run tools/setup.sh"; exit 1; }
done
page_bytes=$((2480 * 3508 * 3))
# The scanned pages' files, the PDF save's temporary TIFF and the PDF lie on the disk at
# once, beside the direct-scan files; a little more than four times the pixels is asked.
need_mb=$((pages * page_bytes / 1048576 * 41 / 10))
free_mb=$(df -Pm "$(dirname "$out")" | awk 'NR == 2 { print $4 }')
if [ "$free_mb" -lt "$need_mb" ]; then
  echo "skipped: $pages pages need about $need_mb MB of free disk, $free_mb MB are free"
  exit 77
fi
rm -rf "$out" && mkdir -p "$out/direct"
trap 'rm -rf "$out"' EXIT
win() { local p=$1; p=${p//\//\\}; echo "Z:$p"; }
page=$out/page.bmp
convert -size 2480x3508 -seed 5 xc:'rgb(128,128,128)' -channel RGB +noise Random -density 300 -units PixelsPerInch -type TrueColor \
  BMP3:"$page" || { echo "big-jobs-check: the page could not be made"; exit 1; }
printf 'pages=%d\npage_width=8.27\npage_height=11.69\nresolution=300\npixel_type=rgb\nimage_file=%s\n' \
  "$pages" "$(win "$page")" >"$out/scanner.cfg"
echo "big-jobs-check: $pages A4 300-dpi colour pages, $((pages * page_bytes)) bytes of pixels" \
  "($(awk -v b=$((pages * page_bytes)) 'BEGIN { printf "%.2f", b / 2 ^ 32 }') x 4 GiB)"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
expect() {  # expect WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1 is '$3', expected '$2'"
}
size_of() { stat -c %s "$1"; }
# The number of pixels in which two images differ (ImageMagick), or its error text.
differing() { compare -metric AE "$1" "$2" null: 2>&1; }

check_pdf() {  # check_pdf FILE REFERENCE
  local file=$1 reference=$2 size
  size=$(size_of "$file")
  echo "big-jobs-check: $(basename "$file"): $size bytes"
  expect "$(basename "$file")'s page count (pdfinfo)" "$pages" "$(pdfinfo "$file" 2>/dev/null | sed -n 's/^Pages: *//p')"
  qpdf --check "$file" >/dev/null 2>&1 || fail "qpdf --check $(basename "$file") found errors"
  rm -f "$out"/last-*
  pdfimages -f "$pages" -l "$pages" -png "$file" "$out/last" || fail "pdfimages cannot read the last page"
  expect "the pixels by which the last page of $(basename "$file") differs from the scanned page" 0 \
    "$(differing "$reference" "$out/last-000.png")"
}

check_tiff() {  # check_tiff FILE REFERENCE [FUZZ]: FUZZ allows the JPEG decoders' differences
  local file=$1 reference=$2 fuzz=${3:-} size info magic kind
  size=$(size_of "$file")
  info=$(tiffinfo "$file" 2>/dev/null)
  magic=$(od -An -tx1 -N4 "$file" | tr -d ' ')
  case "$magic" in 49492b00|4d4d002b) kind=BigTIFF ;; 49492a00|4d4d002a) kind=classic ;; *) kind="not a TIFF" ;; esac
  echo "big-jobs-check: $(basename "$file"): $size bytes, a $kind file"
  expect "$(basename "$file")'s directory count (tiffinfo)" "$pages" "$(grep -c '^TIFF Directory' <<<"$info")"
  expect "$(basename "$file")'s compressions" "LZW" \
    "$(sed -n 's/^ *Compression Scheme: *//p' <<<"$info" | sort -u | tr '\n' ' ' | sed 's/ $//')"
  expect "$(basename "$file")'s sizes" "2480x3508 8/3" \
    "$(awk '/Image Width:/ { s = $3 "x" $6 } /Bits\/Sample:/ { b = $2 } /Samples\/Pixel:/ { print s, b "/" $2 }' \
       <<<"$info" | sort -u | tr '\n' ' ' | sed 's/ $//')"
  if [ "$size" -gt 4294967295 ]; then expect "the kind of $(basename "$file"), past 4 GiB" BigTIFF "$kind"
  else expect "the kind of $(basename "$file"), below 4 GiB" classic "$kind"; fi
  rm -f "$out/last.png"
  convert -quiet "$file[$((pages - 1))]" "$out/last.png" || fail "ImageMagick cannot read the last frame"
  if [ -z "$fuzz" ]; then
    expect "the pixels by which the last frame of $(basename "$file") differs from the scanned page" 0 \
      "$(differing "$reference" "$out/last.png")"
  else
    local psnr
    psnr=$(compare -metric PSNR "$reference" "$out/last.png" null: 2>&1)
    echo "big-jobs-check: the last frame against ImageMagick's decoding of a direct-scan file: PSNR $psnr dB"
    awk -v p="$psnr" -v f="$fuzz" 'BEGIN { exit !(p == "inf" || p + 0 >= f) }' ||
      fail "the last frame of $(basename "$file") is not the direct-scan page (PSNR $psnr dB, at least $fuzz wanted)"
  fi
}

check_output() {  # the file the script handed over
  local name=$1 file=$out/$1
  [ -f "$file" ] || { fail "$name was not written"; return; }
  case "$name" in
    all.pdf) check_pdf "$file" "$page" ;;
    all.tif) check_tiff "$file" "$page" ;;
    merged.tif)
      # The direct-scan files are the kit's JPEG TIFF files: ImageMagick's decoder is
      # another JPEG decoder, so it gives nearly the same pixels. The merged PDF must then
      # hold this frame's pixels exactly.
      convert -quiet "$out/direct/0000.tif" "$out/direct-page.png" || fail "ImageMagick cannot read 0000.tif"
      check_tiff "$file" "$out/direct-page.png" 30
      mv "$out/last.png" "$out/merged-frame.png" ;;
    merged.pdf) check_pdf "$file" "$out/merged-frame.png" ;;
    *) fail "an unknown file $name was handed over" ;;
  esac
  rm -f "$file"
}

log=$out/host.log
: >"$log"
start=$(date +%s)
SCANNER_TWAIN_SOURCE_CONFIG=$(win "$out/scanner.cfg") "$@" "$(win "$out")" "$pages" >"$log" 2>&1 &
host=$!
checked=0
while IFS= read -r line; do
  line=${line%$'\r'}
  echo "$line"
  if [[ $line =~ written:\ ([a-z.]+)\ in ]]; then
    check_output "${BASH_REMATCH[1]}"
    checked=$((checked + 1))
  fi
done < <(tail -n +1 -f --pid=$host "$log")
wait $host
rc=$?
echo "big-jobs-check: the host ran $(( $(date +%s) - start )) s and exited with $rc"
[ $rc = 0 ] || fail "the host exited with $rc"
grep -q '^end of script' "$log" || fail "the script did not end"
expect "the outputs checked" 4 "$checked"
if [ $failures != 0 ]; then
  echo "big-jobs-check: $failures check(s) failed"
  exit 1
fi
echo "big-jobs-check: passed: SaveAllPage2PDF, SaveAllPage2TIF, DirectMergeTIF and DirectMergePDF of $pages pages"
