#!/usr/bin/env bash
# The multi-page output scenario, then its files read by tools of their own: tiffinfo,
# ImageMagick, qpdf, pdfinfo, pdfimages, pdffonts, pdftotext and PDFBox Preflight.
#   output-check.sh FIXTURES OUT -- HOST_COMMAND...
# The host command gets the scenario's arguments appended: the fixture folder, OUT and
# the folder of the output fixtures it makes here.
set -u
fixtures=$1
out=$2
shift 3
for tool in tiffinfo convert qpdf pdfinfo pdfimages pdftotext pdffonts java; do
  command -v $tool >/dev/null || { echo "output-check: $tool is missing; run tools/setup.sh"; exit 1; }
done
rm -rf "$out" && mkdir -p "$out/files" "$out/extra"
# threshold.png: 8x4, the left half 129,129,129 (white in 1 bit), the right half 128,255,255 (black).
convert -size 4x4 xc:'rgb(129,129,129)' -size 4x4 xc:'rgb(128,255,255)' +append -type TrueColor \
  "$out/extra/threshold.png"
convert -size 24x16 xc:'#4080c0' -duplicate 300 -compress LZW "$out/extra/frames301.tif"
"$@" "Z:$fixtures" "Z:$out/files" "Z:$out/extra" || { echo "output-check: the scenario failed"; exit 1; }

cd "$out/files"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
directories() { tiffinfo "$1" 2>/dev/null | grep -c '^TIFF Directory'; }
pages() { pdfinfo "$@" 2>/dev/null | sed -n 's/^Pages: *//p'; }
field() { tiffinfo "$1" 2>/dev/null | sed -n "s/^ *$2: *//p" | sort -u | tr '\n' '|'; }
expect() {  # expect WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] && echo "ok: $1" || fail "$1: '$3', expected '$2'"
}

for name in none.tif none.pdf missing; do [ -e "$name" ] && fail "$name was written"; done
for name in scan.tif other.tiff.tif mixed.Tif.tif plain.tif; do
  expect "$name holds the three pages" 3 "$(directories "$name")"
done
for name in page0007 page0008 page0009 wrap9998 wrap9999 wrap0000 minus00-5 minus00-4 minus00-3 \
            big2345 big2346 big2347 top2766 top2767 top2768 kit0001 kit0002 kit0003; do
  expect "$name.tif holds one page" 1 "$(directories "$name.tif")"
done
expect "doc, written without an extension, passes qpdf --check" 0 "$(qpdf --check doc >/dev/null 2>&1; echo $?)"
expect "doc has the three pages" 3 "$(pages doc)"
for n in 1 2 3; do expect "doc000$n.pdf holds one page" 1 "$(pages doc000$n.pdf)"; done

# three.pdf: each page's image holds the frame's pixels, on a page of the frame's size at
# the resolution the TIFF of the same pages gives.
pdfimages -png three.pdf "$out/three-image"
for n in 0 1 2; do
  expect "three.pdf's image $n holds frame $n's pixels" 0 \
    "$(compare -metric AE "$fixtures/three.tif[$n]" "$out/three-image-00$n.png" null: 2>&1)"
done
expect "three.pdf's pages are the frames at the pages' resolution" \
  "$(identify -units PixelsPerInch -format '%[fx:w*72/resolution.x] x %[fx:h*72/resolution.y]|' three.tif)" \
  "$(pdfinfo -f 1 -l 3 three.pdf | sed -n 's/^Page *[0-9]* size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p' | tr '\n' '|')"

# Compressions: depth and resolution (the compression itself: output-compression-check.sh).
expect "TIFCompression 0 keeps the pages' resolution" "96|" "$(field comp0.tif 'Resolution' | sed 's/, .*//;s/ .*//')|"
for c in 1 2 3; do
  expect "TIFCompression $c writes 1-bit pages" "1|" "$(field comp$c.tif 'Bits\/Sample')"
  expect "TIFCompression $c stamps the DPI property" "200|" "$(field comp$c.tif 'Resolution' | sed 's/, .*//;s/ .*//')|"
done
for c in 9 -1; do cmp -s comp$c.tif comp0.tif && echo "ok: TIFCompression $c writes as 0" || fail "comp$c.tif differs from comp0.tif"; done
expect "TIFCompression 5 writes JPEG through the kit" "JPEG|" "$(field comp5.tif 'Compression Scheme')"
expect "TIFCompression 5 holds the three pages" 3 "$(directories comp5.tif)"
for n in 1 2 3; do expect "kit000$n.tif is JPEG" "JPEG|" "$(field kit000$n.tif 'Compression Scheme')"; done
expect "TIFCompression 5 on PDF converts the three pages" 3 "$(pages kit5.pdf)"
expect "the kit writes all 301 pages into one file" 301 "$(directories kit301.tif)"
# The bit's colour from the file's palette (Wine's GDI+ writes its white as 254).
pixel() { convert "threshold.tif[0]" -format "%[fx:p{$1,1}.r > 0.9 && p{$1,1}.g > 0.9 ? 1 : p{$1,1}.r + p{$1,1}.g + p{$1,1}.b < 0.1 ? 0 : -1]" info:; }
expect "129,129,129 gives a white bit" 1 "$(pixel 1)"
expect "128,255,255 gives a black bit" 0 "$(pixel 6)"

# The document pages, each by its own page: page n is 200 + 10n pt wide (rendered at 96 dpi,
# so to the nearest 10).
sizes() { pdfinfo -f 1 -l 20 "$1" 2>/dev/null | sed -n 's/^Page *[0-9]* size: *\([0-9.]*\) x.*/\1/p' |
          awk '{ printf "%d ", int($1 / 10 + 0.5) * 10 }'; }
expect "ten.pdf has the ten document pages in order" "210 220 230 240 250 260 270 280 290 300 " "$(sizes ten.pdf)"
expect "nine.pdf has the pages left after DeletePage 2" "210 230 240 250 260 270 280 290 300 " "$(sizes nine.pdf)"

for file in info-c.pdf info-a.pdf; do
  info=$(pdfinfo "$file")
  for row in "Title:Output title" "Author:Output author" "Subject:Output subject" "Keywords:one, two" \
             "Creator:Output creator" "Producer:Output producer"; do
    expect "$file ${row%%:*}" "${row#*:}" "$(sed -n "s/^${row%%:*}: *//p" <<<"$info")"
  done
done
encodings() { pdfimages -list "$1" | awk 'NR > 2 { print $9 }' | sort -u | tr '\n' ' '; }
expect "PDFUseJPEGCompression on the C road gives JPEG images" "jpeg " "$(encodings jpeg-c.pdf)"
expect "switched off again, the C road gives no JPEG" "image " "$(encodings flate-c.pdf)"

revision() { qpdf --show-encryption "$@" 2>/dev/null | sed -n 's/^R = //p'; }
requires() { qpdf --requires-password "$1" >/dev/null 2>&1; echo $?; }
expect "rc4-40.pdf is 40-bit RC4 (R 2)" 2 "$(revision --password=user rc4-40.pdf)"
expect "rc4-40.pdf needs its user password" 0 "$(requires rc4-40.pdf)"
expect "rc4-40.pdf opens with the owner password" 3 "$(pdfinfo -opw owner rc4-40.pdf | sed -n 's/^Pages: *//p')"
expect "rc4-40.pdf permits printing only" "print:yes copy:no change:no addNotes:no " \
  "$(pdfinfo -upw user rc4-40.pdf | sed -n 's/^Encrypted: *yes (\(.*\))/\1/p' | tr ' ' '\n' |
     grep -E '^(print|copy|change|addNotes):' | tr '\n' ' ')"
for n in 1 2 3; do
  expect "each000$n.pdf is 128-bit RC4 (R 3)" 3 "$(revision --password=user each000$n.pdf)"
  expect "class-each000$n.pdf is 40-bit RC4 (R 2)" 2 "$(revision --password='user only' class-each000$n.pdf)"
  expect "class-each000$n.pdf needs its user password" 0 "$(requires class-each000$n.pdf)"
done
expect "armed128.pdf is encrypted 128-bit" 3 "$(revision armed128.pdf)"
expect "armed128.pdf opens without a password" 3 "$(requires armed128.pdf)"
for file in disarmed.pdf disarmed40.pdf; do expect "$file is not encrypted" 2 "$(requires $file)"; done
expect "owner-only.pdf is encrypted" 3 "$(revision owner-only.pdf)"
expect "owner-only.pdf opens without a password" 3 "$(requires owner-only.pdf)"

owner_supplied() { qpdf --password="$1" --show-encryption "$2" 2>/dev/null | grep -c 'Supplied password is owner password'; }
expect "armed128.pdf: the empty password is no owner password (a random one stands in)" 0 "$(owner_supplied '' armed128.pdf)"
expect "class-each0001.pdf: the user password is no owner password" 0 "$(owner_supplied 'user only' class-each0001.pdf)"
expect "retry.pdf, saved after a failed save, is 40-bit RC4" 2 "$(revision retry.pdf)"
expect "retry.pdf permits printing only" "print:yes copy:no change:no addNotes:no " \
  "$(pdfinfo retry.pdf | sed -n 's/^Encrypted: *yes (\(.*\))/\1/p' | tr ' ' '\n' |
     grep -E '^(print|copy|change|addNotes):' | tr '\n' ' ')"
expect "after-retry.pdf is not encrypted: the retry used the arming up" 2 "$(requires after-retry.pdf)"
expect "info-control.pdf: the title without its control characters" "Control title" \
  "$(pdfinfo info-control.pdf | sed -n 's/^Title: *//p')"
expect "info-control.pdf: the same title in the XMP" 1 \
  "$(pdfinfo -meta info-control.pdf | grep -c '<rdf:li xml:lang="x-default">Control title</rdf:li>')"
expect "info-control.pdf: the subject's return kept in the XMP" 1 \
  "$(pdfinfo -meta info-control.pdf | grep -c 'two&#13;$')"
jars=/usr/share/java
preflight="java -cp $jars/preflight.jar:$jars/pdfbox2.jar:$jars/fontbox2.jar:$jars/xmpbox.jar:$jars/commons-logging.jar:$jars/jaxb-api.jar:$jars/javax.activation.jar org.apache.pdfbox.preflight.Validator_A1b"
valid() { $preflight "$1" 2>&1 | grep -c 'is a valid PDF/A-1b file'; }
expect "info-control.pdf passes PDFBox Preflight" 1 "$(valid info-control.pdf)"
expect "cjk.pdf passes PDFBox Preflight" 1 "$(valid cjk.pdf)"
expect "cjk.pdf embeds a subset of the Mono face" 1 \
  "$(pdffonts cjk.pdf | grep -cE '^[A-Z]{6}\+WenQuanYiZenHeiMono +CID TrueType +Identity-H +yes yes yes')"
grep -q 'Stamp Mono 7' <<<"$(pdftotext cjk.pdf - 2>/dev/null)" && echo "ok: cjk.pdf's stamp extracts as text" ||
  fail "cjk.pdf's stamp does not extract as text"
echo "cjk.pdf: one page with one stamp in WenQuanYi Zen Hei Mono: $(stat -c %s cjk.pdf 2>/dev/null) bytes"

text() { pdftotext "$1" - 2>/dev/null | tr '\n' ' '; }
grep -q "Annotated page" <<<"$(text annotated.pdf)" && echo "ok: the queued text is on annotated.pdf" ||
  fail "annotated.pdf lacks the queued text"
grep -q "Lost text" <<<"$(text annotated.pdf)" && fail "annotated.pdf has the text queued before the second init"
grep -q "Dropped text" <<<"$(text unannotated.pdf)" && fail "the C road drew the queued text"
for n in 1 2 3; do expect "drawn000$n.pdf holds one page" 1 "$(pages drawn000$n.pdf)"; done
stray=$(ls | grep -E '^~sv' | tr '\n' ' ')
expect "no attempt file is left beside the outputs" "" "$stray"

if [ $failures != 0 ]; then echo "output-check: $failures check(s) failed"; exit 1; fi
echo "output-check: passed"
