#!/usr/bin/env bash
# Runs a test with the 32-bit bridge: copies FILE... and the i686 kelvane.exe of the
# win32 build into FOLDER and runs COMMAND there, where i386 programs run (natively, or
# through the emulator: tools/with-i386.sh), and says which road that is. Where the i686
# build, the prefix's 32-bit source or both roads are missing, it says why and exits 77
# (skipped); where a road runs but Wine starts no 32-bit program, the test fails.
#   with-i686-bridge.sh WINE_RUN WIN32_BUILD FOLDER FILE... -- COMMAND...
set -u
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${SCANNER_I386_ROAD:-}" ] || exec "$here/../../tools/with-i386.sh" "$0" "$@"
wine_run="$1" win32_build="$2" folder="$3"
shift 3
files=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do files+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
skip() { echo "SKIPPED: $*"; exit 77; }

kelvane="$win32_build/bridge/kelvane.exe"
probe="$win32_build/tests/bridge/pe32_probe.exe"
source32="${SCANNER_WINEPREFIX:-}/drive_c/windows/twain_32/sane.ds"
[ -f "$kelvane" ] && [ -f "$probe" ] ||
  skip "no i686 build of the bridge in $win32_build (build the win32 preset first)"
[ -f "$source32" ] || skip "the prefix has no 32-bit virtual scanner ($source32)"
case "$SCANNER_I386_ROAD" in
  native) echo "i386 programs run natively" ;;
  emulator) echo "i386 programs run through the emulator: $SCANNER_I386_ROAD_NOTE" ;;
  *) skip "no i386 program runs here: $SCANNER_I386_ROAD_NOTE" ;;
esac
answer=$("$wine_run" "$probe" 2>&1 | tr -d '\r')
if ! grep -qx '32-bit code runs' <<<"$answer"; then
  echo "Wine started no 32-bit Windows program (the prefix's $(cat "${SCANNER_WINEPREFIX:-}/.scanner-ready" 2>/dev/null)); the 32-bit probe said: $(echo "$answer" | tail -3 | tr '\n' ' ')"
  exit 1
fi

rm -rf "$folder"
mkdir -p "$folder"
cp "${files[@]}" "$kelvane" "$folder/" || exit 1
cd "$folder" && exec "$@"
