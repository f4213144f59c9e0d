#!/usr/bin/env bash
# Unpacks the camera files the EXIF tests read from two pinned Debian source packages
# (checksums verified) into a cache outside the checkout, and prints the folder:
#   exiftool/  the sample pictures of exiftool's test suite
#   libexif/   libexif's maker-note test pictures
# A second run costs nothing.
set -euo pipefail
ROOT="${SCANNER_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/scanner-deps}"
DEST="$ROOT/exif-samples"

die() { echo "fetch-exif-samples: $*" >&2; exit 1; }

# fetch NAME VERSION ORIG SHA256: the .orig tarball of a source package, checked.
fetch() {
  local name="$1" version="$2" orig="$3" sha="$4"
  local dl="$ROOT/downloads/${name}_${version%-*}"
  mkdir -p "$dl"
  if [ ! -f "$dl/$orig" ]; then
    (cd "$dl" && apt-get source --download-only -q "$name=$version" >"$dl/download.log" 2>&1) \
      || { tail -5 "$dl/download.log" >&2; die "could not download source package $name=$version (run tools/setup.sh for the deb-src lines)"; }
  fi
  local got; got=$(sha256sum "$dl/$orig" | cut -d' ' -f1)
  [ "$got" = "$sha" ] || die "checksum mismatch for $orig: expected $sha, got $got"
  echo "$dl/$orig"
}

stamp="$DEST/.complete-12.57-0.6.24"
if [ ! -f "$stamp" ]; then
  # Unpacked beside the folder and moved in whole, so a reader never sees half of it.
  mkdir -p "$ROOT"
  work=$(mktemp -d "$ROOT/exif-samples.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/exiftool" "$work/libexif"
  tarball=$(fetch libimage-exiftool-perl 12.57+dfsg-1 libimage-exiftool-perl_12.57+dfsg.orig.tar.xz \
    9de7ccd6ed6adf92038c8d943b1960d087b58c00b3924d19f61a1d774b7610fc)
  tar -xJf "$tarball" -C "$work/exiftool" --strip-components=3 --wildcards 'Image-ExifTool-12.57/t/images/*.jpg'
  tarball=$(fetch libexif 0.6.24-1+deb12u1 libexif_0.6.24.orig.tar.gz \
    d3fb7c47829ec4d2def39aa38f4c35a0891763448a05dbf216a329a12bf198f9)
  tar -xzf "$tarball" -C "$work/libexif" --strip-components=3 --wildcards 'libexif-libexif-0_6_24-release/test/testdata/*_makernote_variant_*.jpg'
  touch "$work/.complete-12.57-0.6.24"
  if [ ! -f "$stamp" ]; then
    rm -rf "$DEST"
    mv "$work" "$DEST"
  fi
fi
echo "$DEST"
