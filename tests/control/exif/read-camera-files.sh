#!/usr/bin/env bash
# Writes exiftool's reading of every camera file as OUT/NAME.exiftool and copies the file
# beside it as OUT/NAME.jpg, for the tests under Wine, which cannot run exiftool.
#   read-camera-files.sh SAMPLES_FOLDER OUT_FOLDER
set -euo pipefail
samples=$1 out=$2
command -v exiftool >/dev/null || { echo "read-camera-files: exiftool is not installed"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
count=0
for file in "$samples"/exiftool/*.jpg "$samples"/libexif/*.jpg; do
  name="$(basename "$(dirname "$file")")-$(basename "$file" .jpg)"
  cp "$file" "$out/$name.jpg"
  exiftool -n -G1 -D -s -a -u "$file" >"$out/$name.exiftool"
  count=$((count + 1))
done
echo "read-camera-files: $count files read into $out"
