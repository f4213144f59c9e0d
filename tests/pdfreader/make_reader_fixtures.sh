#!/usr/bin/env bash
# Writes the documents of the reader tests and native mutool's renders of every page
# at 96 and 150 dpi (NAME-DPIdpi-PAGE.ppm) beside them.
#   tests/pdfreader/make_reader_fixtures.sh OUT_DIR
# Starts from the MuPDF render test's documents (fixture.pdf, fixture.xps, broken.pdf,
# broken.xps) and adds:
#   fixture.oxps           the XPS document in the OpenXPS namespaces
#   rc4-40.pdf rc4-128.pdf aes-128.pdf aes-256.pdf
#                          fixture.pdf encrypted, user password "kelvane"
#   owner-rc4-40.pdf owner-aes-256.pdf
#                          fixture.pdf encrypted with an owner password only
#   umlaut-rc4-128.pdf umlaut-aes-256.pdf
#                          fixture.pdf with the user password "Grüße"
#   info.pdf               a PDF 1.7 page with a full Info dictionary, in PDFDocEncoding
#                          and UTF-16BE strings; info-aes-128.pdf is it encrypted
#   Bücher.pdf             fixture.pdf under a name outside ASCII
#   empty.pdf              no bytes at all
#   NAME.pdfinfo           pdfinfo's report of each PDF, dates raw, in UTF-8
#   passwords              NAME PASSWORD per line, the user passwords above
set -euo pipefail
out=${1:?usage: make_reader_fixtures.sh OUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
for tool in mutool qpdf pdfinfo unzip zip iconv; do
  command -v "$tool" >/dev/null || { echo "make_reader_fixtures: $tool is missing" >&2; exit 1; }
done
mkdir -p "$out"; out=$(cd "$out" && pwd)
bash "$here/../deps/make_mupdf_fixtures.sh" "$out"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
. "$here/../deps/pdf_writer.sh"
cd "$out"

# --- OpenXPS: the same parts under the ECMA-388 namespaces and relationship ---
mkdir "$work/oxps"
(cd "$work/oxps" && unzip -q "$out/fixture.xps")
find "$work/oxps" -type f \( -name '*.rels' -o -name '*.fdseq' -o -name '*.fdoc' -o -name '*.fpage' \) \
  -exec sed -i 's|http://schemas.microsoft.com/xps/2005/06|http://schemas.openxps.org/oxps/v1.0|g' {} +
grep -q 'openxps.org/oxps/v1.0/fixedrepresentation' "$work/oxps/_rels/.rels"
(cd "$work/oxps" && zip -X -D -q -r "$out/fixture.oxps" '[Content_Types].xml' _rels FixedDocumentSequence.fdseq \
  Documents Resources)

# --- a page with the document information, written with exact xref offsets ---
title='Überweisung der Bücher'   # written as UTF-16BE
author='Jana Kelvane-Müller'     # written in PDFDocEncoding, ü as \374
subject='Scan of the March invoices'
keywords='Omvira; Scan; Grüße'   # PDFDocEncoding, ü and ß as \374 and \337
producer='Parvex PDF Writer 2.1'
creator='Parvex Scan Station'
created="D:20240102103000+01'00'"
modified='D:20240315084512Z'
utf16hex() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16BE | od -An -tx1 -v | tr -d ' \n'; }
printf '%s' '0.2 0.3 0.7 rg 20 20 200 40 re f
BT /F1 18 Tf 0 g 24 100 Td (Invoices) Tj ET' >"$work/content"
pdf_start "$work/info.pdf" 1.7
pdf_obj <<<'<< /Type /Catalog /Pages 2 0 R >>'
pdf_obj <<<'<< /Type /Pages /Kids [3 0 R] /Count 1 >>'
pdf_obj <<<'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 160] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>'
pdf_stream "" "$work/content"
pdf_obj <<<'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'
pdf_obj <<<"<< /Title <FEFF$(utf16hex "$title")> /Author (Jana Kelvane-M\\374ller) /Subject ($subject)
   /Keywords (Omvira; Scan; Gr\\374\\337e) /Producer ($producer) /Creator ($creator)
   /CreationDate ($created) /ModDate ($modified) >>"
pdf_finish 1 6
qpdf --check "$work/info.pdf" >/dev/null
cp "$work/info.pdf" info.pdf

# pdfinfo reads back what was written, else the expected values would be wrong.
report() { # FILE [PASSWORD]
  pdfinfo -rawdates -enc UTF-8 ${2:+-upw "$2"} "$1" >"$1.pdfinfo"
}
report info.pdf
for pair in "Title:$title" "Author:$author" "Subject:$subject" "Keywords:$keywords" "Producer:$producer" \
            "Creator:$creator" "CreationDate:$created" "ModDate:$modified"; do
  [ "$(sed -n "s/^${pair%%:*}: *//p" info.pdf.pdfinfo)" = "${pair#*:}" ] \
    || { echo "make_reader_fixtures: pdfinfo does not read back ${pair%%:*} as '${pair#*:}'" >&2; cat info.pdf.pdfinfo >&2; exit 1; }
done
grep -q '^PDF version: *1\.7$' info.pdf.pdfinfo

# --- encrypted copies ---
: >passwords
encrypt() { # IN OUT USER OWNER BITS [qpdf options]
  local in=$1 name=$2 user=$3 owner=$4 bits=$5; shift 5
  qpdf --allow-weak-crypto --encrypt "$user" "$owner" "$bits" "$@" -- "$in" "$name"
  qpdf --check ${user:+--password="$user"} "$name" >/dev/null
  [ -z "$user" ] || printf '%s %s\n' "$name" "$user" >>passwords
  # poppler takes the password's bytes as they are: PDFDocEncoding below AES-256, where
  # qpdf converted it (Latin-1 for these letters), UTF-8 from AES-256 on.
  if [ "$bits" = 256 ]; then report "$name" "$user"; else report "$name" "$(printf '%s' "$user" | iconv -f UTF-8 -t LATIN1)"; fi
}
encrypt fixture.pdf rc4-40.pdf kelvane parvex-owner 40
encrypt fixture.pdf rc4-128.pdf kelvane parvex-owner 128 --use-aes=n
encrypt fixture.pdf aes-128.pdf kelvane parvex-owner 128 --use-aes=y
encrypt fixture.pdf aes-256.pdf kelvane parvex-owner 256
encrypt fixture.pdf owner-rc4-40.pdf '' parvex-owner 40
encrypt fixture.pdf owner-aes-256.pdf '' parvex-owner 256
encrypt fixture.pdf umlaut-rc4-128.pdf 'Grüße' parvex-owner 128 --use-aes=n
encrypt fixture.pdf umlaut-aes-256.pdf 'Grüße' parvex-owner 256
encrypt info.pdf info-aes-128.pdf kelvane parvex-owner 128 --use-aes=y
for f in rc4-40 rc4-128 aes-128 aes-256 owner-rc4-40 owner-aes-256; do
  grep -q '^Encrypted: *yes' "$f.pdf.pdfinfo" || { echo "make_reader_fixtures: $f.pdf is not encrypted" >&2; exit 1; }
done

cp fixture.pdf 'Bücher.pdf'
report fixture.pdf
report 'Bücher.pdf'
: >empty.pdf

# --- native references: every page of every document at 96 and 150 dpi ---
password_of() { awk -v n="$1" '$1 == n { sub(/^[^ ]+ /, ""); print; exit }' passwords; }
for doc in fixture.pdf fixture.xps fixture.oxps info.pdf 'Bücher.pdf' rc4-40.pdf rc4-128.pdf aes-128.pdf \
           aes-256.pdf owner-rc4-40.pdf owner-aes-256.pdf umlaut-rc4-128.pdf umlaut-aes-256.pdf info-aes-128.pdf; do
  pw=$(password_of "$doc")
  for dpi in 96 150; do
    mutool draw -q -r "$dpi" -c rgb ${pw:+-p "$pw"} -o "$doc-${dpi}dpi-%d.ppm" "$doc" 2>"$work/mutool.log" \
      || { cat "$work/mutool.log" >&2; exit 1; }
  done
done
