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
# No Mono/Gecko installers and no window: tests need neither. No debugger
# either: with winedbg, a program that dies of an unhandled exception
# exits with status 0 after its backtrace; without it, with the low byte of
# the exception code (5 for an access violation), so a crash fails its test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
wine=${QORVAN_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
# Debian's wine64 has no preloader, so nothing keeps the loader's own
# randomised heap (brk, placed anywhere in the 1 GiB above the loader at
# 0x7d000000) off the addresses Wine must map at 0x7ff00000-0x7fffffff: about
# one start in a thousand exits at once with status 1 and no output. Without
# address randomisation the heap starts right after the loader, far below.
# Where the personality call is refused, Wine runs as it is.
arch=$(uname -m)
loader=("$wine")
if setarch "$arch" -R true 2>/dev/null; then
  loader=(setarch "$arch" -R "$wine")
fi
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "${loader[@]}" wineboot --init </dev/null >/dev/null 2>&1 9>&-
    "$server" -w 9>&-
  fi
  # The server and the services never get the lock's descriptor (9), or
  # they would hold the lock for as long as they live.
  if "$server" -p30 </dev/null >/dev/null 2>&1 9>&-; then
    "${loader[@]}" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
[ "${1:-}" = --prefix-only ] && exit 0
exec "${loader[@]}" "$@"
