#!/usr/bin/env bash
# The road tools/with-i386.sh chooses, on kernels that user namespaces stand in for: one
# whose binfmt_misc handler for i386 programs refuses them (/bin/false, as a kernel
# without 32-bit support does) and one whose handler is qemu-i386 (a kernel that runs
# them). Each case checks the road named and that an i386 program and a 32-bit Windows
# program under Wine run on it. Where no user namespace can be made or mount binfmt_misc,
# or qemu-i386 cannot be fetched, it says why and exits 77 (skipped).
#   i386-road-test.sh WINE_RUN WIN32_BUILD
set -u
here=$(cd "$(dirname "$0")" && pwd)
tools="$here/../../tools"
wine_run="$1" probe="$2/tests/bridge/pe32_probe.exe"
skip() { echo "SKIPPED: $*"; exit 77; }
[ -f "$probe" ] || skip "no 32-bit probe program in $2 (build the win32 preset first)"
failure=$(unshare --user --map-root-user --mount -- true 2>&1) ||
  skip "no user namespace can be made here: $failure"
qemu=$("$here/../../third_party/fetch-qemu.sh" 2>&1 | tail -1)
[ -x "$qemu" ] || skip "qemu-i386 could not be fetched: $qemu"
i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# on_kernel HANDLER COMMAND...: COMMAND, under the caller's own user, in a user namespace
# whose i386 handler is HANDLER.
on_kernel() {
  local handler="$1"; shift
  unshare --user --map-root-user --mount -- bash -c '
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
      { echo "this kernel mounts no binfmt_misc in a user namespace"; exit 77; }
    printf ":stand-in:M::%s:%s:%s:F\n" "$1" "$2" "$3" >/proc/sys/fs/binfmt_misc/register ||
      { echo "binfmt_misc refused the handler $3"; exit 77; }
    uid=$4 gid=$5; shift 5
    [ "$uid" = 0 ] && exec "$@"
    exec unshare --user --map-user="$uid" --map-group="$gid" -- "$@"' \
    on-kernel "$i386_magic" "$i386_mask" "$handler" "$(id -u)" "$(id -g)" "$@"
}

# What runs on the road: its name, the i386 probe's exit code, the 32-bit program's answer.
report='echo "road=$SCANNER_I386_ROAD"; "${SCANNER_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/scanner-deps}/i386-probe"; echo "i386 probe exit=$?"; "$1" "$2" 2>&1 | tr -d "\r" | tail -1'

failed=0
# kernel handler | SCANNER_I386_EMULATION | road expected
while read -r kernel handler emulation expected; do
  output=$(on_kernel "$handler" env -u SCANNER_I386_ROAD SCANNER_I386_EMULATION="$emulation" \
    "$tools/with-i386.sh" bash -c "$report" report "$wine_run" "$probe" 2>&1)
  rc=$?
  [ $rc = 77 ] && skip "$output"
  want=$(printf 'road=%s\ni386 probe exit=42\n32-bit code runs' "$expected")
  if [ "$output" = "$want" ]; then
    echo "ok: $kernel kernel, SCANNER_I386_EMULATION=$emulation: the $expected road, on which both programs ran"
  else
    echo "FAILED: $kernel kernel, SCANNER_I386_EMULATION=$emulation: expected the $expected road with both programs running, got:"
    echo "$output" | sed 's/^/  /'
    failed=1
  fi
done <<EOF2
refusing /bin/false 0 emulator
refusing /bin/false 1 emulator
running $qemu 0 native
running $qemu 1 emulator
EOF2
exit $failed
