#!/usr/bin/env bash
# Starts or stops the Wine session the tests share: a wine server that stays up between
# programs, with the desktop and the system services already running.
#   tools/wine-session.sh start|stop PREFIX
# Started by the first program of a test, the desktop and the services would inherit
# that test's output and keep it open, and the test would last until the last program of
# the whole run ended; started here, they hold no test's output.
set -u
[ $# -ge 2 ] && export SCANNER_WINEPREFIX="$(realpath -m "$2")"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
case "${1:-}" in
  start)
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    # Asking for the desktop window starts the desktop program; the first program starts
    # the services.
    "$WINELOADER" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
    pgrep -f 'explorer.exe /desktop' >/dev/null || { echo "wine-session: no desktop started" >&2; exit 1; }
    ;;
  stop)
    "$WINESERVER" -k 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
