#!/usr/bin/env bash
# The demo: the control is registered and placed on a window by the scripted host under
# Wine; it scans three pages from the virtual scanner in its own process, then three
# through the bridge program it starts: the i686 kelvane.exe, with the virtual scanner built
# for i686 as its source, where i386 programs run (natively or through the emulator,
# tools/with-i386.sh), else the x86_64 build of the same sources. After each batch the
# viewer shows the last page with a caption, and its picture goes to
# build/demo/in-process.png and bridge.png. Last
# the pages in the list (the bridge batch's three) are saved as build/demo/scan.pdf (user
# password "demo") and build/demo/scan.tif, which qpdf --check and tiffinfo read; the
# shown page is turned (build/demo/turned.png) and an area dragged over the first page of
# scan.tif is exported as build/demo/crop.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top="$here/.."
cd "$top"
if [ -z "${SCANNER_I386_ROAD:-}" ]; then
  "$here/setup.sh"
  cmake --preset win64 >/dev/null
  cmake --build --preset win64 --target twain_source scanner kelvane scripthost
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target twain_source kelvane
  # The rest runs where i386 programs run, when any road carries them.
  exec "$here/with-i386.sh" "$0"
fi
demo="$top/build/demo"
rm -rf "$demo"; mkdir -p "$demo"
export SCANNER_WINEPREFIX="$demo/wineprefix"
"$here/wine-prefix.sh" "$SCANNER_WINEPREFIX"
cmake -DSOURCE="$top/build/win64/tests/twain_source/sane.ds" -DSOURCE32="$top/build/win32/tests/twain_source/sane.ds" \
  -P "$top/tests/twain_source/InstallSource.cmake"
# The control is registered from a folder of its own, beside the bridge it starts.
control="$demo/control"
mkdir -p "$control"
cp "$top/build/win64/control/scanner.ocx" "$control/"
if [ "$SCANNER_I386_ROAD" = none ]; then
  echo "== the bridge is the x86_64 build: no i386 program runs here ($SCANNER_I386_ROAD_NOTE)"
  cp "$top/build/win64/control/kelvane.exe" "$control/"
else
  road="natively"
  [ "$SCANNER_I386_ROAD" = emulator ] && road="through the emulator ($SCANNER_I386_ROAD_NOTE)"
  echo "== the bridge is the i686 build; i386 programs run $road"
  cp "$top/build/win32/bridge/kelvane.exe" "$control/"
fi

# Three 4 x 3 inch pages at 100 dpi per scan, which the viewer shows whole.
config="$demo/scanner.cfg"
printf 'device=Virtual Scanner\npages=3\npage_width=4\npage_height=3\nresolution=100\n' > "$config"
export SCANNER_TWAIN_SOURCE_CONFIG="Z:${config//\//\\}"

echo "== the control on a window scans three pages in its own process, then three through the bridge"
"$here/wine-run" regsvr32 /s "Z:$control/scanner.ocx"
"$here/with-display.sh" "$here/wine-run" "$top/build/win64/tests/host/scripthost.exe" \
  --control SCANNER.ScannerCtrl.1 --name Scanner --size 480x360 \
  "Z:$top/tools/demo-control.vbs" "Z:${demo//\//\\}\\in-process.bmp" "Z:${demo//\//\\}\\bridge.bmp" \
  "Z:${demo//\//\\}\\scan.pdf" "Z:${demo//\//\\}\\scan" "Z:${demo//\//\\}\\turned.bmp" \
  "Z:${demo//\//\\}\\crop"
for road in in-process bridge turned; do
  convert "$demo/$road.bmp" "$demo/$road.png"
  echo "== the viewer's picture ($road): $demo/$road.png"
done
echo "== the saved PDF file, checked by qpdf with its user password: $demo/scan.pdf"
qpdf --check --password=demo "$demo/scan.pdf"
# sed reads all of it: head would leave qpdf writing to a closed pipe.
qpdf --show-encryption --password=demo "$demo/scan.pdf" | sed -n 1,3p
echo "== the saved multi-page TIFF file, read by tiffinfo: $demo/scan.tif"
tiffinfo "$demo/scan.tif" | grep -E '^TIFF Directory|Image Width|Compression Scheme'
echo "== the area dragged over the first page, exported by Crop2ImageFile: $demo/crop.png"
identify "$demo/crop.png"
