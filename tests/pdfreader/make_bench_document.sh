#!/usr/bin/env bash
# Writes the benchmark's document: ten A4 pages, each a 300-dpi JPEG of a scanned
# page (paper grain, lines of print, a photo) with lines of vector text in a base-14
# font below the print, as a scanning application stamps its notes on scans.
#   tests/pdfreader/make_bench_document.sh OUT.pdf
set -euo pipefail
out=${1:?usage: make_bench_document.sh OUT.pdf}
for tool in convert identify qpdf; do
  command -v "$tool" >/dev/null || { echo "make_bench_document: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../deps/pdf_writer.sh"
pages=10

lines() { # PAGE: the page's text, one line each
  for l in $(seq 1 42); do
    printf 'Page %d line %02d: invoice 4711-%03d of the Omvira account, total %d.%02d EUR, booked by Parvex.\n' \
      "$1" "$l" $(( $1 * 50 + l )) $(( (l * 37 + $1 * 11) % 900 + 10 )) $(( l * 13 % 100 ))
  done
}

# --- the scans ---
for p in $(seq 1 $pages); do
  lines "$p" >"$work/text$p"
  head -30 "$work/text$p" >"$work/scanned$p"
  tail -12 "$work/text$p" >"$work/vector$p"
  convert -size 2480x3508 xc:'#f3f0e8' -seed "$p" -attenuate 0.6 +noise Gaussian \
    -font Liberation-Sans -pointsize 34 -fill '#2a2a2a' -interline-spacing 12 -annotate +220+300 "$(cat "$work/scanned$p")" \
    \( -size 1600x900 -seed "$p" plasma:'#c08040-#4070b0' \) -geometry +440+1800 -composite \
    -blur 0x0.6 -density 300 -units PixelsPerInch -sampling-factor 2x2 -quality 85 "$work/scan$p.jpg"
done

# --- the PDF, written with exact xref offsets, then compressed by qpdf ---
pdf_start "$work/plain.pdf" 1.5
# Objects: 1 catalog, 2 pages, 3 font, then per page: page, contents, image.
kids=""
for p in $(seq 1 $pages); do kids="$kids $(( 4 + (p - 1) * 3 )) 0 R"; done
pdf_obj <<<'<< /Type /Catalog /Pages 2 0 R >>'
pdf_obj <<<"<< /Type /Pages /Kids [$kids ] /Count $pages >>"
pdf_obj <<<'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'
for p in $(seq 1 $pages); do
  page=$(( 4 + (p - 1) * 3 ))
  {
    printf 'q 595.28 0 0 841.89 0 0 cm /Scan Do Q\n'
    printf 'BT /F1 9 Tf 0.1 0.1 0.3 rg 52.8 172 Td 11 TL\n'
    sed -e 's/[()\\]/\\&/g' -e 's/^/(/' -e 's/$/) Tj T*/' "$work/vector$p"
    printf 'ET\n0.7 0.1 0.1 RG 1.5 w 40 40 515.28 761.89 re S\n'
  } >"$work/content$p"
  pdf_obj <<<"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Contents $(( page + 1 )) 0 R
   /Resources << /Font << /F1 3 0 R >> /XObject << /Scan $(( page + 2 )) 0 R >> >> >>"
  pdf_stream "" "$work/content$p"
  pdf_stream "/Type /XObject /Subtype /Image $(identify -format '/Width %w /Height %h' "$work/scan$p.jpg") /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode" "$work/scan$p.jpg"
done
pdf_finish 1
qpdf --check "$work/plain.pdf" >/dev/null
qpdf --compress-streams=y --object-streams=generate "$work/plain.pdf" "$out"
