#!/usr/bin/env bash
# Two scripted hosts save ten PDFs each at the same moment: every file is a complete PDF
# of the page and no temporary file is left behind.
#   save-two-hosts.sh OUT_DIR -- HOST_COMMAND... (the scenario's arguments follow; the
#   script adds the output folder and each host's name)
set -u
out=$1
shift
[ "${1:-}" = "--" ] || { echo "save-two-hosts: no command after --"; exit 2; }
shift
command -v qpdf >/dev/null && command -v pdfinfo >/dev/null || { echo "save-two-hosts: qpdf and pdfinfo are needed"; exit 1; }
rm -rf "$out"; mkdir -p "$out"
# Both hosts share one temporary folder, apart from the tests beside them.
: "${SCANNER_WINEPREFIX:?the prefix the tests run in}"
source "$(dirname "$0")/../../../tools/wine-env.sh"
use_own_temp_folder
"$@" "Z:$out" first >"$out/first.log" 2>&1 &
first=$!
"$@" "Z:$out" second >"$out/second.log" 2>&1 &
second=$!
status=0
wait $first || { echo "FAILED: the first host: $(grep -v '^fixme' "$out/first.log" | tail -5)"; status=1; }
wait $second || { echo "FAILED: the second host: $(grep -v '^fixme' "$out/second.log" | tail -5)"; status=1; }
grep -h -E "scripthost: |check failed" "$out/first.log" "$out/second.log"
for host in first second; do
  for i in 1 2 3 4 5 6 7 8 9 10; do
    file=$out/$host-$i.pdf
    if qpdf --check "$file" >/dev/null 2>&1 && pdfinfo "$file" | grep -q -E "^Page size: +48 x 36 pts"; then :; else
      echo "FAILED: $file is no complete PDF of the page"; status=1
    fi
  done
done
temp=$(sed -n 's/^temporary folder //p' "$out/first.log" | head -1 | tr -d '\r')
[ -n "$temp" ] || { echo "FAILED: the host gave no temporary folder"; exit 1; }
# The prefix's drive C holds the host's temporary folder.
unix_temp="${SCANNER_WINEPREFIX:?the prefix the tests run in}/drive_c$(printf '%s' "${temp#[Cc]:}" | tr '\\' /)"
[ -d "$unix_temp" ] || { echo "FAILED: no folder $unix_temp"; exit 1; }
left=$(ls "$unix_temp" 2>/dev/null | grep -E '^exp.*\.tif$')
[ -z "$left" ] || { echo "FAILED: temporary TIFFs left in $unix_temp: $left"; status=1; }
[ $status = 0 ] && echo "save-two-hosts: 20 complete PDFs, no temporary TIFF left in $unix_temp"
exit $status
