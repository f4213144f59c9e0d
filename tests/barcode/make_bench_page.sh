#!/usr/bin/env bash
# Writes the benchmark's page: 2480 x 3508 grey (A4 at 300 dpi) with eight symbols of
# eight kinds, as a user's document might carry them, and the list of what was put on
# it beside it (PAGE.symbols, one TYPE:TEXT line a symbol, in the reader's names; the
# PDF417, Aztec and Micro QR are there to be read by nobody).
#   tests/barcode/make_bench_page.sh PAGE.pgm
set -euo pipefail
page=${1:?usage: make_bench_page.sh PAGE.pgm}
for tool in zint convert; do
  command -v "$tool" >/dev/null || { echo "make_bench_page: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
zint -b 20 -d "INVOICE-2026-0042" --scale 3 --height 30 -o "$work/code128.png" >/dev/null
zint -b 13 -d "590123412345" --scale 3 --height 30 -o "$work/ean13.png" >/dev/null
zint -b 34 -d "03600029145" --scale 3 --height 30 -o "$work/upca.png" >/dev/null
zint -b 58 -d "Parvex bench page 1/1" --scale 4 -o "$work/qr.png" >/dev/null
zint -b 71 -d "Parvex DM 0042" --scale 5 -o "$work/datamatrix.png" >/dev/null
zint -b 55 -d "Parvex PDF417" --scale 3 -o "$work/pdf417.png" >/dev/null
zint -b 92 -d "Parvex Aztec" --scale 4 -o "$work/aztec.png" >/dev/null
zint -b 97 -d "MQR42" --scale 6 -o "$work/microqr.png" >/dev/null
convert -size 2480x3508 xc:white \
  "$work/code128.png" -geometry +200+250 -composite \
  "$work/ean13.png" -geometry +1500+300 -composite \
  "$work/qr.png" -geometry +300+1300 -composite \
  "$work/datamatrix.png" -geometry +1400+1350 -composite \
  "$work/pdf417.png" -geometry +200+2300 -composite \
  "$work/aztec.png" -geometry +1600+2250 -composite \
  "$work/microqr.png" -geometry +400+3000 -composite \
  "$work/upca.png" -geometry +1300+3000 -composite \
  -colorspace gray -depth 8 "$page"
cat >"$page.symbols" <<'LIST'
CODE-128:INVOICE-2026-0042
EAN-13:5901234123457
QR-Code:Parvex bench page 1/1
DataMatrix:Parvex DM 0042
PDF417:Parvex PDF417
Aztec:Parvex Aztec
MicroQR:MQR42
UPC-A:036000291452
LIST
