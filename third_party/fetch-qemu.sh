#!/usr/bin/env bash
# Fetches the static qemu-i386 of qemu-user from Debian's bookworm-backports (qemu 10;
# bookworm's own 7.2 cannot carry Wine's 32-bit half) into the dependency cache, and prints
# its path. The package list is a private one, from the mirror of the machine's own
# bookworm sources, so the machine's apt stays as it was; apt checks the list's signature,
# and the package is checked against the list's SHA256 before qemu-i386 is taken out of it
# (nothing is installed). A cached one is reused without the network.
#   third_party/fetch-qemu.sh
set -euo pipefail
ROOT="${SCANNER_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/scanner-deps}"
DEST="$ROOT/qemu-user"
suite=bookworm-backports

die() { echo "fetch-qemu: $*" >&2; exit 1; }

cached() { [ -x "$DEST/qemu-i386" ] && (cd "$DEST" && sha256sum --quiet -c qemu-i386.sha256 >/dev/null 2>&1); }

mkdir -p "$ROOT"
exec 9>"$ROOT/qemu-user.lock"
flock 9
if cached; then
  echo "$DEST/qemu-i386"
  exit 0
fi

work=$(mktemp -d "$ROOT/qemu-user.XXXXXX")
trap 'rm -rf "$work"' EXIT
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' 2>/dev/null |
  awk '$2 == "bookworm" { print $1; exit }')
mirror=${mirror:-http://deb.debian.org/debian/}
echo "deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" >"$work/sources.list"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
apt=(-q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o APT::Sandbox::User="$(id -un)")
log="$work/apt.log"
apt-get "${apt[@]}" update >"$log" 2>&1 ||
  { tail -5 "$log" >&2; die "could not read the package list of $suite from $mirror"; }
(cd "$work" && apt-get "${apt[@]}" download "qemu-user/$suite") >>"$log" 2>&1 ||
  { tail -5 "$log" >&2; die "could not download qemu-user/$suite from $mirror"; }

record=$(apt-cache "${apt[@]}" show "qemu-user/$suite")
version=$(sed -n 's/^Version: //p' <<<"$record" | head -1)
want=$(sed -n 's/^SHA256: //p' <<<"$record" | head -1)
debs=("$work"/qemu-user_*_amd64.deb)
[ -f "${debs[0]}" ] || die "apt-get download left no qemu-user package in $work"
got=$(sha256sum "${debs[0]}" | cut -d' ' -f1)
[ -n "$want" ] && [ "$got" = "$want" ] ||
  die "checksum mismatch for qemu-user $version: the package list says '$want', the package has $got"

# Unpacked beside the folder and moved in whole, so a reader never sees half of it.
mkdir -p "$work/unpacked" "$work/qemu-user"
dpkg-deb --fsys-tarfile "${debs[0]}" | tar -x -C "$work/unpacked" ./usr/bin/qemu-i386 ||
  die "qemu-user $version holds no usr/bin/qemu-i386"
mv "$work/unpacked/usr/bin/qemu-i386" "$work/qemu-user/qemu-i386"
"$work/qemu-user/qemu-i386" --version >/dev/null || die "qemu-i386 of qemu-user $version does not run here"
(cd "$work/qemu-user" && sha256sum qemu-i386 >qemu-i386.sha256)
printf 'qemu-user %s from %s %s, package SHA256 %s\n' "$version" "$mirror" "$suite" "$got" >"$work/qemu-user/source"
rm -rf "$DEST"
mv "$work/qemu-user" "$DEST"
echo "fetch-qemu: qemu-i386 of qemu-user $version cached in $DEST" >&2
echo "$DEST/qemu-i386"
