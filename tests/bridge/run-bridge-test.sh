#!/usr/bin/env bash
# Runs the bridge protocol test under Wine, then checks with ImageMagick that every page
# file it kept is a BMP of the size and depth the test expected. The missing-manager
# case runs on its own, with Wine's twain_32 disabled for the whole process tree.
#   run-bridge-test.sh WINE_RUN TEST_EXE
set -u
wine_run="$1" test_exe="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list="$work/pages"
BRIDGE_TEST_PAGE_LIST="Z:${list//\//\\}" "$wine_run" "$test_exe" --gtest_filter=-BridgeWithoutManager.* || exit 1
WINEDLLOVERRIDES="twain_32=" "$wine_run" "$test_exe" --gtest_filter=BridgeWithoutManager.* || exit 1

[ -s "$list" ] || { echo "no page files were kept for the ImageMagick check"; exit 1; }
checked=0
while read -r file width height depth; do
  depth="${depth%$'\r'}"  # the list was written with Windows line ends
  unix="${file#Z:}"; unix="${unix//\\//}"
  # ImageMagick must read it as a BMP of that size; the bit count is the file's own.
  got=$(identify -format '%m %w %h' "$unix" 2>&1)
  bits=$(od -An -tu2 -j28 -N2 "$unix" | tr -d ' ')
  case "$got" in BMP*" $width $height") ;; *) bits="unreadable ($got)" ;; esac
  if [ "$bits" != "$depth" ]; then
    echo "page file $unix: identify says '$got' with $bits bits, expected a $width x $height BMP of $depth bits"
    exit 1
  fi
  checked=$((checked + 1))
done < "$list"
echo "ImageMagick read $checked page files as the expected BMPs"
