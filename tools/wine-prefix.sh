#!/usr/bin/env bash
# Creates the private Wine prefix the tests run in.
#   tools/wine-prefix.sh [--fresh] PREFIX
# --fresh throws an existing prefix away first. Fonts: "Arial", "MS Shell Dlg" and
# "Microsoft Sans Serif" (GDI+'s generic sans-serif family) are mapped to Liberation
# Sans, or text drawn with them comes out empty. TEMP and TMP name the folder that
# SCANNER_TEST_TEMP names, so that each test can have its own. The prefix is made where
# i386 programs run (tools/with-i386.sh), or Wine's 32-bit half stays out of it (an empty
# syswow64, where no 32-bit program finds kernel32.dll).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${SCANNER_I386_ROAD:-}" ] || exec "$here/with-i386.sh" "$0" "$@"
fresh=0
[ "${1:-}" = "--fresh" ] && { fresh=1; shift; }
[ $# -ge 1 ] && export SCANNER_WINEPREFIX="$(realpath -m "$1")"
source "$here/wine-env.sh"

mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ $fresh = 1 ] && [ -e "$WINEPREFIX" ]; then
  "$WINESERVER" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
fi
if [ -f "$WINEPREFIX/.scanner-ready" ]; then
  exit 0
fi
rm -rf "$WINEPREFIX"
start=$(date +%s)
"$WINELOADER" wineboot -i >/dev/null 2>&1
"$WINESERVER" -w
reg() { "$WINELOADER" reg add "$@" /f >/dev/null 2>&1; }
for face in "Arial" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
  reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "Liberation Sans"
done
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "MS Shell Dlg" /t REG_SZ /d "Liberation Sans"
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "MS Shell Dlg 2" /t REG_SZ /d "Liberation Sans"
# Each program's temporary folder is the one its SCANNER_TEST_TEMP names (wine-env.sh).
for name in TEMP TMP; do
  reg 'HKCU\Environment' /v $name /t REG_EXPAND_SZ /d '%SCANNER_TEST_TEMP%'
done
"$WINESERVER" -w
road="$SCANNER_I386_ROAD${SCANNER_I386_ROAD_NOTE:+, $SCANNER_I386_ROAD_NOTE}"
echo "i386 programs: $road" >"$WINEPREFIX/.scanner-ready"
echo "wine prefix ready in $(( $(date +%s) - start ))s: $WINEPREFIX (i386 programs: $road)"
