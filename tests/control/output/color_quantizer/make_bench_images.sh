#!/usr/bin/env bash
# Writes the quantizer benchmark's inputs as 8-bit binary PPM: a 2480 x 3508 fractal
# plasma page (seed 7) and the level-12 identity colour table (1728 x 1728).
#   tests/control/output/color_quantizer/make_bench_images.sh FOLDER
set -euo pipefail
folder=${1:?usage: make_bench_images.sh FOLDER}
command -v convert >/dev/null || { echo "make_bench_images: convert is missing" >&2; exit 1; }
mkdir -p "$folder"
[ -s "$folder/plasma.ppm" ] || convert -seed 7 -size 2480x3508 plasma:fractal -depth 8 "$folder/plasma.ppm"
[ -s "$folder/hald.ppm" ] || convert hald:12 -depth 8 "$folder/hald.ppm"
