#!/usr/bin/env bash
# Runs a command where i386 programs (Wine's 32-bit half) run, and tells it which road
# carries them:
#   SCANNER_I386_ROAD       native    this kernel runs them itself;
#                           emulator  qemu-i386 of bookworm-backports (third_party/fetch-qemu.sh
#                                     fetches and caches it) is their binfmt_misc handler in a
#                                     user namespace of the command's own;
#                           none      neither road runs here (the command still runs).
#   SCANNER_I386_ROAD_NOTE  the emulator's version, or why no road runs.
# SCANNER_I386_EMULATION=1 takes the emulator where the kernel runs them too. A command
# started under this one (SCANNER_I386_ROAD set) stays on its road.
#   with-i386.sh COMMAND...
# The namespace has no pid namespace of its own: the wine server that programs inside
# share with programs outside must see their real process ids. Only a kernel that mounts
# binfmt_misc in a user namespace (6.7 or later) has the emulator road.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root="${SCANNER_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/scanner-deps}"
probe="$root/i386-probe"
# The handler's line: the magic and mask of i386 ELF executables, the interpreter opened
# now (F), so that it runs from any mount namespace.
i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# A static i386 executable of 96 bytes that exits with 42: the answer says whether i386
# programs run.
write_probe() {
  mkdir -p "$root" || return 1
  local tmp; tmp=$(mktemp "$probe.XXXXXX") || return 1
  # ELF header, one loadable segment at 0x08048000, then: mov eax, 1; mov ebx, 42; int 0x80.
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00'\
'\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'\
'\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'\
'\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$tmp" && chmod +x "$tmp" && mv -f "$tmp" "$probe"
}
i386_runs() { "$probe" 2>/dev/null; [ $? = 42 ]; }

# Inside the namespace: the handler registered, then the command, under the caller's own
# user and group again when they are not root.
if [ "${1:-}" = --registered ]; then
  qemu="$2" uid="$3" gid="$4"
  shift 4
  failure=$(mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>&1) ||
    { echo "binfmt_misc cannot be mounted in a user namespace here (that needs Linux 6.7 or later): $failure"; exit 1; }
  failure=$(printf ':scanner-i386:M::%s:%s:%s:F\n' "$i386_magic" "$i386_mask" "$qemu" 2>&1 \
    >/proc/sys/fs/binfmt_misc/register) ||
    { echo "binfmt_misc refused the qemu-i386 handler: $failure"; exit 1; }
  i386_runs || { echo "an i386 program did not run through $qemu"; exit 1; }
  [ $# -gt 0 ] || exit 0
  if [ "$uid" != 0 ]; then
    exec unshare --user --map-user="$uid" --map-group="$gid" -- "$@"
  fi
  exec "$@"
fi

[ -z "${SCANNER_I386_ROAD:-}" ] || exec "$@"

# in_namespace QEMU [COMMAND...]: COMMAND in a user namespace where QEMU is the i386 handler.
in_namespace() {
  exec unshare --user --map-root-user --mount -- "$0" --registered "$1" "$(id -u)" "$(id -g)" "${@:2}"
}

export SCANNER_I386_ROAD SCANNER_I386_ROAD_NOTE
if ! write_probe; then
  SCANNER_I386_ROAD=none SCANNER_I386_ROAD_NOTE="no i386 probe could be written to $root"
  exec "$@"
fi
if [ "${SCANNER_I386_EMULATION:-0}" != 1 ] && i386_runs; then
  SCANNER_I386_ROAD=native SCANNER_I386_ROAD_NOTE=""
  exec "$@"
fi
why_emulator="this kernel runs no i386 programs"
[ "${SCANNER_I386_EMULATION:-0}" = 1 ] && why_emulator="SCANNER_I386_EMULATION=1 asks for the emulator"
qemu=$("$here/../third_party/fetch-qemu.sh" 2>&1 | tail -1)
if [ ! -x "$qemu" ]; then
  SCANNER_I386_ROAD=none SCANNER_I386_ROAD_NOTE="$why_emulator, and qemu-i386 could not be fetched: $qemu"
  exec "$@"
fi
# A first namespace without a command says whether the road is open.
if ! failure=$(in_namespace "$qemu" 2>&1); then
  SCANNER_I386_ROAD=none
  SCANNER_I386_ROAD_NOTE="$why_emulator, and the emulator road is closed: ${failure:-unshare failed}"
  exec "$@"
fi
SCANNER_I386_ROAD=emulator SCANNER_I386_ROAD_NOTE="$("$qemu" --version | head -1)"
in_namespace "$qemu" "$@"
