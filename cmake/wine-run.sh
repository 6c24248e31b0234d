#!/usr/bin/env bash
# Runs a Windows program under wine64, headless and quiet, in a scratch
# prefix (QORVAN_WINEPREFIX, default build/wineprefix of this tree). The
# prefix is made on first use, under a lock, so parallel test processes
# never race to create it. "wine-run.sh --prefix-only" just makes it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${QORVAN_WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=-all
# No Mono/Gecko installers and no window: tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=${QORVAN_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1
      "${wine%64}server" -w 2>/dev/null || wineserver -w 2>/dev/null || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
[ "${1:-}" = --prefix-only ] && exit 0
exec "$wine" "$@"
