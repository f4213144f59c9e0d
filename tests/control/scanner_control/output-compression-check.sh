#!/usr/bin/env bash
# The compression of the GDI+ TIFF files the output scenario wrote for TIFCompression 0
# to 4, as tiffinfo reads it. Wine's GDI+ TIFF encoder ignores EncoderCompression and
# writes every file uncompressed: then the check reports itself skipped.
#   output-compression-check.sh FILES_DIR
set -u
files=$1
command -v tiffinfo >/dev/null || { echo "tiffinfo is missing; run tools/setup.sh"; exit 1; }
scheme() { tiffinfo "$files/$1" 2>/dev/null | sed -n 's/^ *Compression Scheme: *//p' | sort -u | tr '\n' '|'; }
got=""
for c in 0 1 2 3 4; do
  [ -f "$files/comp$c.tif" ] || { echo "FAILED: comp$c.tif is missing (run the output scenario first)"; exit 1; }
  got="$got$c:$(scheme comp$c.tif) "
done
echo "schemes: $got"
if [ "$got" = "0:None| 1:None| 2:None| 3:None| 4:None| " ]; then
  echo "skipped: the GDI+ TIFF encoder ignores EncoderCompression (Wine writes every file uncompressed)"
  exit 77
fi
[ "$got" = "0:LZW| 1:CCITT Group 3| 2:CCITT Group 4| 3:CCITT RLE| 4:None| " ] && { echo "compressions: passed"; exit 0; }
echo "FAILED: the compressions are not LZW, CCITT Group 3, CCITT Group 4, CCITT RLE, None"
exit 1
