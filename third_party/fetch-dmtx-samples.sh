#!/usr/bin/env bash
# Unpacks the Data Matrix pictures of libdmtx's test folders from its pinned Debian source
# package (checksum verified) into a cache outside the checkout, and prints the folder.
# A second run costs nothing.
set -euo pipefail
ROOT="${SCANNER_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/scanner-deps}"
DEST="$ROOT/dmtx-samples"
die() { echo "fetch-dmtx-samples: $*" >&2; exit 1; }

stamp="$DEST/.complete-0.7.7"
if [ ! -f "$stamp" ]; then
  dl="$ROOT/downloads/libdmtx_0.7.7"
  orig="$dl/libdmtx_0.7.7.orig.tar.gz"
  mkdir -p "$dl"
  if [ ! -f "$orig" ]; then
    (cd "$dl" && apt-get source --download-only -q libdmtx=0.7.7-1 >"$dl/download.log" 2>&1) \
      || { tail -5 "$dl/download.log" >&2; die "could not download source package libdmtx=0.7.7-1 (run tools/setup.sh for the deb-src lines)"; }
  fi
  got=$(sha256sum "$orig" | cut -d' ' -f1)
  [ "$got" = 7aa62adcefdd6e24bdabeb82b3ce41a8d35f4a0c95ab0c4438206aecafd6e1a1 ] \
    || die "checksum mismatch for $(basename "$orig"): got $got"
  # Unpacked beside the folder and moved in whole, so a reader never sees half of it.
  work=$(mktemp -d "$ROOT/dmtx-samples.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  tar -xzf "$orig" -C "$work" --strip-components=4 --wildcards \
    'libdmtx-0.7.7/test/rotate_test/images/*.png' 'libdmtx-0.7.7/test/compare_test/compare_confirmed/*.png'
  touch "$work/.complete-0.7.7"
  if [ ! -f "$stamp" ]; then
    rm -rf "$DEST"
    mv "$work" "$DEST"
  fi
fi
echo "$DEST"
