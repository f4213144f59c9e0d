#!/usr/bin/env bash
# Writes the documents of the MuPDF render test and, beside each, native mutool's
# render of every page (NAME-DPIdpi-PAGE.ppm) as the reference.
#   tests/deps/make_mupdf_fixtures.sh OUT_DIR
# fixture.pdf: two pages with filled paths, base-14 text (the built-in fonts), a JPEG
# and a JPEG 2000 image, in Flate-compressed object streams.
# fixture.xps: two fixed pages with filled paths and, when Liberation Sans is
# installed, TrueType Glyphs. broken.pdf and broken.xps must fail to open.
set -euo pipefail
out=${1:?usage: make_mupdf_fixtures.sh OUT_DIR}
for tool in mutool convert identify qpdf zip; do
  command -v "$tool" >/dev/null || { echo "make_mupdf_fixtures: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"; mkdir -p "$out"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/pdf_writer.sh"

# --- PDF, written with exact xref offsets, then compressed by qpdf ---
convert -size 48x32 gradient:'#d02020-#2040d0' -quality 92 "$work/im1.jpg"
convert -size 32x32 radial-gradient:white-'#208020' -define jp2:quality=40 "$work/im2.jp2"
pdf_start "$work/plain.pdf" 1.5
size() { identify -format "/Width %w /Height %h" "$1"; }
cat >"$work/page1" <<'EOF'
0.85 0.1 0.1 rg 16 16 96 56 re f
0.1 0.25 0.8 rg 128 96 96 48 re f
0 0 0 RG 2 w 128 96 96 48 re S
BT /F1 22 Tf 0 g 16 128 Td (Scan 42) Tj ET
q 72 0 0 48 136 20 cm /Im1 Do Q
q 40 0 0 40 16 78 cm /Im2 Do Q
EOF
cat >"$work/page2" <<'EOF'
0.1 0.6 0.2 rg 40 40 160 80 re f
BT /F2 26 Tf 1 1 1 rg 56 70 Td (Page two) Tj ET
EOF
pdf_obj <<<'<< /Type /Catalog /Pages 2 0 R >>'
pdf_obj <<<'<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>'
pdf_obj <<<'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 160] /Contents 5 0 R
   /Resources << /Font << /F1 7 0 R >> /XObject << /Im1 9 0 R /Im2 10 0 R >> >> >>'
pdf_obj <<<'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 160] /Contents 6 0 R
   /Resources << /Font << /F2 8 0 R >> >> >>'
pdf_stream "" "$work/page1"
pdf_stream "" "$work/page2"
pdf_obj <<<'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'
pdf_obj <<<'<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding /WinAnsiEncoding >>'
pdf_stream "/Type /XObject /Subtype /Image $(size "$work/im1.jpg") /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode" "$work/im1.jpg"
pdf_stream "/Type /XObject /Subtype /Image $(size "$work/im2.jp2") /Filter /JPXDecode" "$work/im2.jp2"
pdf_finish 1
qpdf --check "$work/plain.pdf" >/dev/null
qpdf --compress-streams=y --object-streams=generate "$work/plain.pdf" "$out/fixture.pdf"

# --- XPS: a zip of XML parts ---
x="$work/xps"
mkdir -p "$x/_rels" "$x/Documents/1/Pages" "$x/Resources"
cat >"$x/[Content_Types].xml" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
  <Default Extension="fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>
  <Default Extension="fdoc" ContentType="application/vnd.ms-package.xps-fixeddocument+xml"/>
  <Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>
  <Default Extension="ttf" ContentType="application/vnd.ms-opentype"/>
</Types>
EOF
cat >"$x/_rels/.rels" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="R1" Type="http://schemas.microsoft.com/xps/2005/06/fixedrepresentation" Target="/FixedDocumentSequence.fdseq"/>
</Relationships>
EOF
cat >"$x/FixedDocumentSequence.fdseq" <<'EOF'
<FixedDocumentSequence xmlns="http://schemas.microsoft.com/xps/2005/06">
  <DocumentReference Source="/Documents/1/FixedDocument.fdoc"/>
</FixedDocumentSequence>
EOF
cat >"$x/Documents/1/FixedDocument.fdoc" <<'EOF'
<FixedDocument xmlns="http://schemas.microsoft.com/xps/2005/06">
  <PageContent Source="/Documents/1/Pages/1.fpage"/>
  <PageContent Source="/Documents/1/Pages/2.fpage"/>
</FixedDocument>
EOF
glyphs=""
font=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
if [ -f "$font" ]; then
  cp "$font" "$x/Resources/sans.ttf"
  glyphs='<Glyphs FontUri="/Resources/sans.ttf" FontRenderingEmSize="30" OriginX="16" OriginY="200" Fill="#FF000000" UnicodeString="Scan 42"/>'
else
  echo "make_mupdf_fixtures: no Liberation Sans, the XPS page has no text" >&2
fi
cat >"$x/Documents/1/Pages/1.fpage" <<EOF
<FixedPage xmlns="http://schemas.microsoft.com/xps/2005/06" Width="320" Height="240" xml:lang="en-US">
  <Path Data="M 16,16 L 144,16 L 144,112 L 16,112 Z" Fill="#FFD02020"/>
  <Path Data="M 176,40 L 304,40 L 304,136 L 176,136 Z" Fill="#FF2040D0" Stroke="#FF000000" StrokeThickness="3"/>
  $glyphs
</FixedPage>
EOF
cat >"$x/Documents/1/Pages/2.fpage" <<'EOF'
<FixedPage xmlns="http://schemas.microsoft.com/xps/2005/06" Width="320" Height="240" xml:lang="en-US">
  <Path Data="M 40,60 L 280,60 L 280,180 L 40,180 Z" Fill="#FF209040"/>
</FixedPage>
EOF
(cd "$x" && zip -X -D -q -r "$out/fixture.xps" '[Content_Types].xml' _rels FixedDocumentSequence.fdseq Documents Resources)

# --- documents that must not open ---
printf 'this is not a document\n' >"$out/broken.pdf"
(cd "$x" && zip -X -D -q "$out/broken.xps" '[Content_Types].xml')

# --- native references, every page ---
render() { # FILE DPI
  mutool draw -q -r "$2" -c rgb -o "$out/$1-$2dpi-%d.ppm" "$out/$1" 2>"$work/mutool.log" \
    || { cat "$work/mutool.log" >&2; exit 1; }
}
render fixture.pdf 150
render fixture.xps 96
