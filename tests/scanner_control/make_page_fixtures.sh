#!/usr/bin/env bash
# Writes the files the page-list tests load, each page of a size of its own so that the
# shown image's width tells which page it is.
#   tests/scanner_control/make_page_fixtures.sh OUT_DIR
# three.tif    frames G4 1-bit 300x200, 8-bit grey 320x210, 24-bit 340x220
# scan.TIFF    the same bytes: its upper-case extension loads it as one image
# doc.pdf      ten pages, page n 200 + 10n pt wide and 150 pt high, with an Info dictionary
# locked.pdf   doc.pdf under the user password "open sesame"
# huge.tif     a 64x48 grey frame, then a frame declaring 65536 x 65537 pixels
# over.tif     a 64x48 grey frame, then a grey frame of 7946 x 7946, just above the limit
# photo.png    a 250x180 image for the single-image road
# halves.png   200x100, the left half red, the right half blue: turning shows
# fixture.xps, fixture.oxps  two pages of 320 x 240 at 96 dpi
set -euo pipefail
out=${1:?usage: make_page_fixtures.sh OUT_DIR}
for tool in convert tiffcp qpdf python3; do
  command -v "$tool" >/dev/null || { echo "make_page_fixtures: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"; mkdir -p "$out"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

convert -size 300x200 xc:white -fill black -draw 'rectangle 20,20 120,80' -monochrome -compress Group4 "$work/f1.tif"
convert -size 320x210 gradient:black-white -colorspace Gray -depth 8 -compress LZW "$work/f2.tif"
convert -size 340x220 xc:'#2060c0' -fill '#e02020' -draw 'rectangle 0,0 170,110' -type TrueColor -depth 8 -compress LZW "$work/f3.tif"
tiffcp "$work/f1.tif" "$work/f2.tif" "$work/f3.tif" "$out/three.tif"
cp "$out/three.tif" "$out/scan.TIFF"
convert -size 250x180 xc:'#20a040' "$out/photo.png"
convert -size 200x100 xc:'#0000ff' -fill '#ff0000' -draw 'rectangle 0,0 99,99' "$out/halves.png"

python3 - "$out" <<'PY'
import struct, sys, zlib
out = sys.argv[1]

def pdf(path, pages, info):
    objs = []
    def add(body):
        objs.append(body)
        return len(objs)
    catalog = add(None)
    pages_obj = add(None)
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    kids = []
    for n, (w, h) in enumerate(pages, 1):
        grey = 0.2 + 0.06 * n
        content = (b"%.2f 0.4 0.7 rg 0 0 %d %d re f BT /F1 24 Tf 0 g 20 60 Td (Page %d) Tj ET"
                   % (grey, w, h, n))
        stream = add(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                        b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (pages_obj, w, h, stream, font)))
    objs[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages_obj
    objs[pages_obj - 1] = (b"<< /Type /Pages /Kids [%s] /Count %d >>"
                           % (b" ".join(b"%d 0 R" % k for k in kids), len(kids)))
    info_obj = add(b"<< " + b" ".join(b"/%s (%s)" % (k.encode(), v.encode("latin-1")) for k, v in info) + b" >>")
    data = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objs, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n%s\nendobj\n" % (i, body)
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for o in offsets:
        data += b"%010d 00000 n \n" % o
    data += b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objs) + 1, catalog, info_obj, xref)
    open(path, "wb").write(data)

pdf(out + "/doc.pdf", [(200 + 10 * n, 150) for n in range(1, 11)],
    [("Title", "Ten pages"), ("Author", "Page list test"), ("Subject", "Paging"),
     ("Keywords", "pages, widths"), ("Producer", "make_page_fixtures"), ("Creator", "python")])

# Little-endian TIFF: an 8-bit grey 64x48 frame, then a grey frame whose declared size the
# kit must refuse before it allocates; the second frame's one strip holds a few bytes only.
def tiff(path, big_w, big_h):
    small = bytes((x * 4) & 0xFF for y in range(48) for x in range(64))
    def ifd(w, h, strip_offset, strip_bytes, next_ifd):
        tags = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
                (273, 4, 1, strip_offset), (277, 3, 1, 1), (278, 4, 1, h), (279, 4, 1, strip_bytes)]
        b = struct.pack("<H", len(tags))
        for tag, typ, count, value in tags:
            b += struct.pack("<HHI", tag, typ, count) + (struct.pack("<HH", value, 0) if typ == 3 else struct.pack("<I", value))
        return b + struct.pack("<I", next_ifd)
    ifd_size = 2 + 9 * 12 + 4
    first_ifd = 8
    second_ifd = first_ifd + ifd_size
    small_data = second_ifd + ifd_size
    big_data = small_data + len(small)
    data = b"II*\x00" + struct.pack("<I", first_ifd)
    data += ifd(64, 48, small_data, len(small), second_ifd)
    data += ifd(big_w, big_h, big_data, 16, 0)
    data += small + bytes(16)
    open(path, "wb").write(data)

tiff(out + "/huge.tif", 65536, 65537)
tiff(out + "/over.tif", 7946, 7946)
PY
qpdf --check "$out/doc.pdf" >/dev/null
qpdf --encrypt "open sesame" owner 256 -- "$out/doc.pdf" "$out/locked.pdf"

# The document reader's XPS and OXPS fixtures: two pages of 320 x 240 at 96 dpi.
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../pdfreader/make_reader_fixtures.sh" "$work/reader" >/dev/null
cp "$work/reader/fixture.xps" "$work/reader/fixture.oxps" "$out/"
