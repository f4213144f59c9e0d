#!/usr/bin/env bash
# Direct-scan files checked by tools of their own: the command (the scan test's
# LeavesFilesForTheTiffTools) writes 0000-0002.tif of a 425 x 550 page per pixel type into
# OUT/bw, OUT/grey and OUT/rgb; each must be one page of that size, in the kit's default
# compression for its depth, as tiffinfo and ImageMagick's identify read it.
#   direct-scan-tiffinfo.sh OUT -- COMMAND [ARG...]
set -u
out=$1
shift 2
command -v tiffinfo >/dev/null && command -v identify >/dev/null ||
  { echo "direct-scan-tiffinfo: tiffinfo or identify is missing; run tools/setup.sh"; exit 1; }
rm -rf "$out" && mkdir -p "$out"
SCANNER_DIRECT_SCAN_KEEP="Z:$out" "$@" || { echo "direct-scan-tiffinfo: the scan failed"; exit 1; }

failures=0
check() {  # check FILE WHAT EXPECTED ACTUAL
  if [ "$3" != "$4" ]; then
    echo "FAILED: $1: $2 is '$4', expected '$3'"
    failures=$((failures + 1))
  fi
}
field() { sed -n "s/^ *$1: *//p" <<<"$2" | head -1; }
# depth folder, bits per sample / samples per pixel, compression
for row in "bw 1/1 CCITT Group 4" "grey 8/1 LZW" "rgb 8/3 JPEG"; do
  read -r folder bits compression <<<"$row"
  for n in 0000 0001 0002; do
    file=$out/$folder/$n.tif
    [ -f "$file" ] || { echo "FAILED: $file is missing"; failures=$((failures + 1)); continue; }
    info=$(tiffinfo "$file" 2>&1)
    check "$file" "tiffinfo's directory count" 1 "$(grep -c '^TIFF Directory' <<<"$info")"
    check "$file" "tiffinfo's size" "Image Width: 425 Image Length: 550" \
      "$(grep -o 'Image Width: [0-9]* Image Length: [0-9]*' <<<"$info")"
    check "$file" "bits/samples" "$bits" "$(field 'Bits\/Sample' "$info")/$(field 'Samples\/Pixel' "$info")"
    check "$file" "compression" "$compression" "$(field 'Compression Scheme' "$info")"
    check "$file" "identify's pages and size" "1 425x550" \
      "$(identify -format '%w x %h\n' "$file" 2>/dev/null | awk 'END { printf "%d %s", NR, $1 "x" $3 }')"
  done
done
if [ $failures != 0 ]; then
  echo "direct-scan-tiffinfo: $failures check(s) failed"
  exit 1
fi
echo "direct-scan-tiffinfo: 9 files, 5 checks each, passed"
