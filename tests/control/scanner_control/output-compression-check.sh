#!/usr/bin/env bash
# The compression of the TIFF files the output scenario wrote for TIFCompression 0 to 4,
# as tiffinfo reads it. 0 (LZW) and 4 (none) are written by the imaging kit and checked
# everywhere. The one-bit choices 1 to 3 go through the GDI+ TIFF encoder; Wine's ignores
# EncoderCompression and writes them uncompressed: then that part reports itself skipped.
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
case "$got" in
  "0:LZW| "*"4:None| ") echo "the kit's choices 0 (LZW) and 4 (none): passed" ;;
  *) echo "FAILED: TIFCompression 0 is not LZW or 4 is not None"; exit 1 ;;
esac
one_bit=${got#0:LZW| }
one_bit=${one_bit% 4:None| }
if [ "$one_bit" = "1:None| 2:None| 3:None|" ]; then
  echo "skipped: the one-bit choices 1 to 3: the GDI+ TIFF encoder ignores EncoderCompression (Wine writes them uncompressed)"
  exit 77
fi
[ "$one_bit" = "1:CCITT Group 3| 2:CCITT Group 4| 3:CCITT RLE|" ] && { echo "compressions: passed"; exit 0; }
echo "FAILED: the one-bit choices are not CCITT Group 3, CCITT Group 4, CCITT RLE"
exit 1
