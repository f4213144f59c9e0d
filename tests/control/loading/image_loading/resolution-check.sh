#!/usr/bin/env bash
# The files of PagesKeepTheirResolutionIntoEveryOutput read by pdfinfo and tiffinfo: the
# 300-dpi page of 600x800 pixels is 144 x 192 pt in the PDFs and 300 dpi in the TIFFs; the
# PDF page rendered at 200 dpi keeps its 151.2 x 108 pt.
#   resolution-check.sh OUT
set -u
cd "${1:?usage: resolution-check.sh OUT}" || exit 1
for tool in pdfinfo tiffinfo; do
  command -v $tool >/dev/null || { echo "resolution-check: $tool is missing; run tools/setup.sh"; exit 1; }
done
failures=0
expect() {  # expect WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: '$3', expected '$2'"; failures=$((failures + 1)); fi
}
size() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p'; }
resolution() { tiffinfo "$1" 2>/dev/null | sed -n 's/^ *Resolution: *//p' | head -1; }
expect "dpi300.pdf page size" "144 x 192" "$(size dpi300.pdf)"
expect "dpi300g4.pdf page size (group 4 pages)" "144 x 192" "$(size dpi300g4.pdf)"
expect "page200.pdf page size" "151.2 x 108" "$(size page200.pdf)"
expect "dpi300.tif resolution" "300, 300 pixels/inch" "$(resolution dpi300.tif)"
expect "dpi300save.tif resolution" "300, 300 pixels/inch" "$(resolution dpi300save.tif)"
[ $failures -eq 0 ] && echo "resolution-check: passed" || echo "resolution-check: $failures failed"
exit $((failures > 0))
