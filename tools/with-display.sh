#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb server that
# is stopped when the command ends. Exits with the command's exit code.
set -u
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
fd_file=$(mktemp)
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$fd_file" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.05; done
[ -s "$fd_file" ] || { echo "with-display: Xvfb did not start" >&2; kill $xvfb 2>/dev/null; exit 1; }
export DISPLAY=":$(head -1 "$fd_file")"
rm -f "$fd_file"
"$@"
rc=$?
kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
exit $rc
