#!/usr/bin/env bash
# The demo: the bridge program scans three pages from the virtual scanner under Wine,
# driven through its WM_COPYDATA protocol as the control drives it; the pages it hands
# over are shown side by side in build/demo/scanned-pages.png. Then the control is
# registered and placed on a window by the scripted host, loads those pages as one
# multi-page TIFF, shows the second with a text over it; its picture goes to
# build/demo/control.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top="$here/.."
"$here/setup.sh"
cd "$top"
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target bridge_protocol_test twain_source scanner scripthost

demo="$top/build/demo"
rm -rf "$demo"; mkdir -p "$demo"
export SCANNER_WINEPREFIX="$demo/wineprefix"
"$here/wine-prefix.sh" "$SCANNER_WINEPREFIX"
cmake -DSOURCE="$top/build/win64/tests/twain_source/sane.ds" -P "$top/tests/twain_source/InstallSource.cmake"

list="$demo/pages"
echo "== the bridge scans three RGB pages at 150 dpi"
BRIDGE_TEST_PAGE_LIST="Z:${list//\//\\}" "$here/with-display.sh" "$here/wine-run" \
  "$top/build/win64/tests/bridge/bridge_protocol_test.exe" \
  --gtest_filter='PixelTypes/BridgeScanTest.ThreePagesArriveInOrderAsBmpFilesThenDone/rgb'
pages=()
while read -r file _; do
  unix="${file#Z:}"; pages+=("${unix//\\//}")
done < "$list"
identify "${pages[@]}"
montage "${pages[@]}" -tile x1 -geometry +8+8 -background gray70 "$demo/scanned-pages.png"
echo "== pages handed over by the bridge: $demo/scanned-pages.png"

echo "== the control on a window, showing the scanned pages"
convert "${pages[@]}" -compress LZW "$demo/scanned-pages.tif"
"$here/wine-run" regsvr32 /s "Z:$top/build/win64/control/scanner.ocx"
"$here/with-display.sh" "$here/wine-run" "$top/build/win64/tests/host/scripthost.exe" \
  --control SCANNER.ScannerCtrl.1 --name Scanner --size 480x360 \
  "Z:$top/tools/demo-control.vbs" "Z:${demo//\//\\}\\scanned-pages.tif" "Z:${demo//\//\\}\\control.bmp"
convert "$demo/control.bmp" "$demo/control.png"
echo "== the control's window: $demo/control.png"
