#!/usr/bin/env bash
# Runs a test with the 32-bit bridge: copies FILE... and the i686 kelvane.exe of the
# win32 build into FOLDER and runs COMMAND there. Where the i686 build, the prefix's
# 32-bit source or the machine's 32-bit code is missing, it says why and exits 77 (skipped).
#   with-i686-bridge.sh WINE_RUN WIN32_BUILD FOLDER FILE... -- COMMAND...
set -u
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
answer=$("$wine_run" "$probe" 2>&1 | tr -d '\r')
grep -qx '32-bit code runs' <<<"$answer" ||
  skip "this machine cannot run 32-bit Windows programs; the 32-bit probe said: $(echo "$answer" | tail -3 | tr '\n' ' ')"

rm -rf "$folder"
mkdir -p "$folder"
cp "${files[@]}" "$kelvane" "$folder/" || exit 1
cd "$folder" && exec "$@"
