#!/usr/bin/env bash
# Runs a command and checks its exit code and its output (stdout and stderr).
#   expect-run.sh EXIT_CODE [PATTERN | !PATTERN]... -- COMMAND [ARG...]
# Each PATTERN (grep -E) must match a line of the output, each !PATTERN none.
# A command that exits 77 has skipped itself; that is passed on.
set -u
expected=$1
shift
patterns=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do patterns+=("$1"); shift; done
[ "${1:-}" = "--" ] || { echo "expect-run: no command after --" >&2; exit 2; }
shift
output=$("$@" 2>&1)
rc=$?
printf '%s\n' "$output"
[ $rc = 77 ] && exit 77
status=0
if [ "$rc" != "$expected" ]; then
  echo "expect-run: exit code $rc, expected $expected"
  status=1
fi
for pattern in "${patterns[@]}"; do
  if [ "${pattern:0:1}" = "!" ]; then
    if grep -Eq -- "${pattern:1}" <<<"$output"; then
      echo "expect-run: output has a line matching '${pattern:1}'"
      status=1
    fi
  elif ! grep -Eq -- "$pattern" <<<"$output"; then
    echo "expect-run: no output line matches '$pattern'"
    status=1
  fi
done
exit $status
