#!/usr/bin/env bash
# The reader's page cycle at 150 dpi under Wine beside native mutool draw, on a
# generated ten-page A4 document of 300-dpi JPEG scans with vector text. Builds the
# benchmark (win64), makes the document (kept in the build tree for later runs), times
# mutool natively and runs the benchmark, which prints both.
#   tools/pdf-render-bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
command -v mutool >/dev/null || { echo "pdf-render-bench: mutool is missing; run tools/setup.sh" >&2; exit 1; }

[ -f build/win64/build.ninja ] || cmake --preset win64 >/dev/null
cmake --build --preset win64 -j2 --target pdf_render_bench >/dev/null
work=$root/build/win64/pdf-render-bench
mkdir -p "$work"
maker=tests/pdfreader/make_bench_document.sh
# Named by the scripts that write it, so that a change to them writes it anew.
doc=$work/scans-$(cat "$maker" tests/deps/pdf_writer.sh | sha256sum | cut -c1-12).pdf
if [ ! -f "$doc" ]; then
  rm -f "$work"/scans-*.pdf
  echo "pdf-render-bench: writing the document" >&2
  bash "$maker" "$doc.part" && mv "$doc.part" "$doc"
fi

# One warm-up run, then three timed ones, each a whole mutool process.
pnm=$(mktemp -d); trap 'rm -rf "$pnm"' EXIT
runs=()
for i in 0 1 2 3; do
  start=$(date +%s%N)
  mutool draw -q -r 150 -c rgb -o "$pnm/p%d.pnm" "$doc" 2>/dev/null
  end=$(date +%s%N)
  [ "$i" = 0 ] || runs+=("$(awk -v ns=$(( end - start )) 'BEGIN { printf "%.3f", ns / 1e6 }')")
done

# A prefix of its own, so that a test run's fresh prefix does not disturb it. Wine's
# processes end before the display does.
export SCANNER_WINEPREFIX=$work/wineprefix
"$here/with-display.sh" bash -c '"$1/wine-run" "${@:2}"; rc=$?; source "$1/wine-env.sh"; "$WINESERVER" -w; exit $rc' \
  _ "$here" "$root/build/win64/tests/pdfreader/pdf_render_bench.exe" "Z:$doc" "${runs[@]}"
