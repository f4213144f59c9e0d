#!/usr/bin/env bash
# Installs everything the project needs on a Debian 12 machine, cross-builds the
# dependencies and, where this kernel runs no i386 programs, fetches their emulator (all
# cached; a second run costs nothing). Run as root or with sudo rights.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

packages=(
  # toolchains and build tools
  cmake ninja-build pkg-config meson nasm patch xz-utils dpkg-dev autoconf automake libtool autopoint
  g++ clang libclang-rt-14-dev g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686 g++-mingw-w64-i686-posix
  mingw-w64-tools libwine-dev libz-mingw-w64-dev googletest libgtest-dev
  # running Windows programs, 32-bit ones too (the bridge program and its TWAIN source)
  wine wine64 wine32:i386 xvfb xauth x11-utils fonts-liberation
  # native libraries of the imaging kit, barcode reader and PDF reader
  zlib1g-dev libjpeg-dev libpng-dev libtiff-dev libopenjp2-7-dev libmng-dev libraw-dev libzbar-dev libdmtx-dev
  libmupdf-dev
  # the PDF writer's font subsetter
  libharfbuzz-dev
  # rebuilding the PDF base fonts for the cross-built MuPDF
  afdko fonts-urw-base35
  # independent checkers used by the tests
  imagemagick libtiff-tools qpdf poppler-utils libimage-exiftool-perl zbar-tools dmtx-utils zint mupdf-tools zip unzip
  libopenjp2-tools libraw-bin
  # the PDF writer's checkers: PDF/A-1b validation and the benchmark peer
  libpdfbox2-java openjdk-17-jre-headless libactivation-java libjaxb-api-java img2pdf
  # a large font collection for the font subsets and the faces of a .ttc
  fonts-wqy-zenhei
  # a print queue that writes PDF files, for the printing tests (tools/print-queues.sh)
  cups printer-driver-cups-pdf
  python3 time
)

# Source packages come from bookworm's main suite; add deb-src lines when missing.
src_list=/etc/apt/sources.list.d/scanner-src.sources
if ! grep -rqsE '^(deb-src .*bookworm|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  $SUDO tee "$src_list" >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi

# Wine's 32-bit half comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
$SUDO apt-get update -q >/dev/null
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/tmp/scanner-setup-apt.log 2>&1 \
    || { tail -30 /tmp/scanner-setup-apt.log >&2; echo "setup: apt-get install failed" >&2; exit 1; }
fi

"$here/../third_party/build-deps.sh" x86_64-w64-mingw32
"$here/../third_party/fetch-exif-samples.sh" >/dev/null

# i386 programs (Wine's 32-bit half) run natively where this kernel runs them; elsewhere, or
# with SCANNER_I386_EMULATION=1, through qemu-i386 of bookworm-backports, fetched into the
# cache here.
"$here/with-i386.sh" bash -c 'echo "setup: i386 programs: $SCANNER_I386_ROAD${SCANNER_I386_ROAD_NOTE:+, $SCANNER_I386_ROAD_NOTE}"'
