#!/usr/bin/env bash
# Writes the benchmark's page: 2480 x 3508 grey (A4 at 300 dpi) with five symbols, the
# CODE-39 upright, and zbarimg's reading of it beside it (PAGE.zbarimg).
#   tests/barcode/make_bench_page.sh PAGE.pgm
set -euo pipefail
page=${1:?usage: make_bench_page.sh PAGE.pgm}
for tool in zint convert zbarimg; do
  command -v "$tool" >/dev/null || { echo "make_bench_page: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
zint -b 20 -d "INVOICE-2026-0042" --scale 3 --height 30 -o "$work/code128.png" >/dev/null
zint -b 13 -d "590123412345" --scale 3 --height 30 -o "$work/ean13.png" >/dev/null
zint -b 58 -d "Parvex bench page 1/1" --scale 4 -o "$work/qr.png" >/dev/null
zint -b 3 -d "0123456789" --scale 3 --height 30 -o "$work/i25.png" >/dev/null
zint -b 8 -d "PARVEX-39" --scale 3 --height 30 -o "$work/code39.png" >/dev/null
convert "$work/code39.png" -rotate 90 "$work/code39-up.png"
convert -size 2480x3508 xc:white \
  "$work/code128.png" -geometry +200+250 -composite \
  "$work/ean13.png" -geometry +1500+300 -composite \
  "$work/qr.png" -geometry +300+1400 -composite \
  "$work/i25.png" -geometry +1200+2900 -composite \
  "$work/code39-up.png" -geometry +2000+1300 -composite \
  -colorspace gray -depth 8 "$page"
zbarimg -q "$page" 2>/dev/null > "$page.zbarimg" || true
