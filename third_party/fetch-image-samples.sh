#!/usr/bin/env bash
# Unpacks the test images of an image library's test suite (several hundred real files of
# many formats, fuzz samples among them) from a pinned Debian source package (checksum
# verified) into a cache outside the checkout, and prints the folder. A second run costs
# nothing.
set -euo pipefail
ROOT="${SCANNER_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/scanner-deps}"
DEST="$ROOT/image-samples"
NAME=pillow
VERSION=9.4.0-1.1+deb12u1
ORIG=pillow_9.4.0.orig.tar.xz
SHA256=0a58ccfbd002838b32e21773bfdaa954a2de08d1f04b87b63d14e751fec3264d

die() { echo "fetch-image-samples: $*" >&2; exit 1; }

stamp="$DEST/.complete-$VERSION"
if [ ! -f "$stamp" ]; then
  dl="$ROOT/downloads/${NAME}_${VERSION%-*}"
  mkdir -p "$dl"
  if [ ! -f "$dl/$ORIG" ]; then
    (cd "$dl" && apt-get source --download-only -q "$NAME=$VERSION" >"$dl/download.log" 2>&1) \
      || { tail -5 "$dl/download.log" >&2; die "could not download source package $NAME=$VERSION (run tools/setup.sh for the deb-src lines)"; }
  fi
  got=$(sha256sum "$dl/$ORIG" | cut -d' ' -f1)
  [ "$got" = "$SHA256" ] || die "checksum mismatch for $ORIG: expected $SHA256, got $got"
  # Unpacked beside the folder and moved in whole, so a reader never sees half of it.
  mkdir -p "$ROOT"
  work=$(mktemp -d "$ROOT/image-samples.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  tar -xJf "$dl/$ORIG" -C "$work" --strip-components=3 --wildcards 'pillow-9.4.0/Tests/images/*'
  touch "$work/.complete-$VERSION"
  if [ ! -f "$stamp" ]; then
    rm -rf "$DEST"
    mv "$work" "$DEST"
  fi
fi
echo "$DEST"
