#!/usr/bin/env bash
# Cross-builds the pinned dependencies for one mingw target into a cache outside
# the checkout. The cache folder is keyed by the scripts (versions and flags) and
# the compiler, so an unchanged second run costs nothing.
#   third_party/build-deps.sh x86_64-w64-mingw32
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
TRIPLET="${1:-x86_64-w64-mingw32}"
ROOT="${SCANNER_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/scanner-deps}"
compiler="$("$TRIPLET-g++-posix" --version | head -1)"
KEY=$( { echo "$compiler"; cat "$here/common.sh" "$here/build-deps.sh" "$here"/packages/* "$here"/iconv/*; } | sha256sum | cut -c1-16)
# SCANNER_DEPS_PREFIX pins the prefix while a package script is being worked on;
# delete its .done-NAME stamp there to rebuild one package.
PREFIX="${SCANNER_DEPS_PREFIX:-$ROOT/$TRIPLET-$KEY}"
export TRIPLET PREFIX ROOT
export DOWNLOADS="$ROOT/downloads" JOBS="${JOBS:-$(nproc)}"

# The build trees find the current prefix through $ROOT/$TRIPLET; a pinned prefix leaves it alone.
publish() { [ -n "${SCANNER_DEPS_PREFIX:-}" ] || ln -sfn "$PREFIX" "$ROOT/$TRIPLET"; }
if [ -f "$PREFIX/.complete" ]; then
  publish
  echo "third_party: $TRIPLET dependencies up to date ($PREFIX)"
  exit 0
fi
export WORK="$ROOT/work/$TRIPLET-$KEY"
mkdir -p "$PREFIX/lib/pkgconfig" "$PREFIX/include" "$WORK" "$DOWNLOADS"
start=$(date +%s)
for pkg in "$here"/packages/*.sh; do
  name="$(basename "$pkg" .sh)"
  [ -f "$PREFIX/.done-$name" ] && continue
  echo "third_party: building $name for $TRIPLET"
  ( source "$here/common.sh"; source "$pkg" ) || { echo "third_party: $name failed" >&2; exit 1; }
  touch "$PREFIX/.done-$name"
done
touch "$PREFIX/.complete"
publish
rm -rf "$WORK"
echo "third_party: $TRIPLET dependencies built in $(( $(date +%s) - start ))s ($PREFIX)"
