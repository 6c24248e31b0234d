#!/usr/bin/env bash
# Runs a Windows program under wine64, headless and quiet, in a scratch
# prefix (QORVAN_WINEPREFIX, default build/wineprefix of this tree).
# "wine-run.sh --prefix-only" just makes the prefix and starts the server.
#
# The prefix is made on first use, under a lock, so parallel test processes
# never race to create it. The Wine server outlives each program by 30 s, so
# the programs of a test run share it and Wine's own services; whoever
# starts the server also starts those services with no inherited
# descriptors, since a service holding the caller's output pipe would keep
# the caller (CTest, test discovery) waiting for the end of its output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${QORVAN_WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=-all
# No Mono/Gecko installers and no window: tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=${QORVAN_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-
    "$server" -w 9>&-
  fi
  # The server and the services never get the lock's descriptor (9), or
  # they would hold the lock for as long as they live.
  if "$server" -p30 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
[ "${1:-}" = --prefix-only ] && exit 0
exec "$wine" "$@"
