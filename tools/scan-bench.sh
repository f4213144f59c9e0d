#!/usr/bin/env bash
# The scan roads under Wine on 20 A4 pages at 300 dpi RGB: builds the benchmark (win64),
# prepares a prefix of its own (the virtual scanner installed, the control registered)
# and runs it; it prints the source's bare loop, the floor of a page file, the control in
# process and through the bridge, and the roads' ratios to the floor against their bars.
#   tools/scan-bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"

[ -f build/win64/build.ninja ] || cmake --preset win64 >/dev/null
cmake --build --preset win64 -j2 --target scan_bench >/dev/null
build=$root/build/win64
# A prefix of its own, so that a test run's fresh prefix does not disturb it.
export SCANNER_WINEPREFIX=$build/scan-bench/wineprefix
"$here/wine-prefix.sh" "$SCANNER_WINEPREFIX"
cmake -DSOURCE="$build/tests/twain_source/sane.ds" -P tests/twain_source/InstallSource.cmake >/dev/null
"$here/wine-run" regsvr32 /s "Z:$build/control/scanner.ocx"
# Wine's processes end before the display does.
"$here/with-display.sh" bash -c '"$1/wine-run" "${@:2}"; rc=$?; source "$1/wine-env.sh"; "$WINESERVER" -w; exit $rc' \
  _ "$here" "$build/tests/control/scanner_control/scan_bench.exe"
