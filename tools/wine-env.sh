# Environment for running the project's 64-bit Windows programs under Wine.
# Sourced by wine-run and wine-prefix.sh. The prefix is private to the project
# (SCANNER_WINEPREFIX, by default one in the user's cache), never the user's own.
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEARCH=win64
export WINEPREFIX="${SCANNER_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/scanner-wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers: nothing here needs them, and they would prompt.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# The prefix's TEMP and TMP expand SCANNER_TEST_TEMP: the profile's own folder unless a
# caller named another.
export SCANNER_TEST_TEMP="${SCANNER_TEST_TEMP:-C:\\users\\$(id -un)\\Temp}"

# A temporary folder of its own for the programs started from here on: its Unix path in
# SCANNER_TEST_TEMP_DIR, its Windows path in SCANNER_TEST_TEMP.
use_own_temp_folder() {
  local profile
  profile="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
  mkdir -p "$profile"
  SCANNER_TEST_TEMP_DIR=$(mktemp -d "$profile/run-XXXXXX")
  export SCANNER_TEST_TEMP="C:\\users\\$(id -un)\\Temp\\${SCANNER_TEST_TEMP_DIR##*/}"
}
[ -x "$WINELOADER" ] || { echo "wine64 not found at $WINELOADER; run tools/setup.sh" >&2; exit 1; }
