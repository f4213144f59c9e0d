#!/usr/bin/env bash
# Runs the barcode scenario with zbarimg's and dmtxread's readings of its fixtures as
# arguments (the script engine here makes no file objects): after the host command line
# come the fixture folder, then the readings of page, transparent, utf8-qr and mixed,
# their lines joined by "|". The locale is UTF-8, so that the arguments reach the script as zbarimg wrote them.
#   barcode-scenario.sh FIXTURE_DIR HOST_COMMAND...
set -euo pipefail
fixtures=${1:?usage: barcode-scenario.sh FIXTURE_DIR HOST_COMMAND...}
shift
reading() {
  local file
  for file in "$fixtures/$1.zbarimg" "$fixtures/$1.dmtxread"; do
    [ ! -f "$file" ] || cat "$file"
  done | paste -sd'|'
}
LC_ALL=C.UTF-8 exec "$@" "Z:$fixtures" "$(reading page)" "$(reading transparent)" "$(reading utf8-qr)" \
  "$(reading mixed)"
