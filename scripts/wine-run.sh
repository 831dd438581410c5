#!/usr/bin/env bash
# wine-run.sh 32|64 PROGRAM [ARGS]: runs a Windows program of the build under
# Wine, in a prefix of the project's own for that word size.
# wine-run.sh 32|64 wineserver [ARGS]: runs that prefix's wineserver instead.
bits=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$bits" = 32 ]; then
  export WINEPREFIX=${WINEPREFIX32:-$root/build/wineprefix32} WINEARCH=win32
  wine=wine
else
  export WINEPREFIX=${WINEPREFIX64:-$root/build/wineprefix64} WINEARCH=win64
  wine=/usr/lib/wine/wine64
fi
# The prefix is made once, by whichever run comes first. Its services may
# idle on after wineboot returns, so the wait for them is bounded.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      timeout 600 "$wine" wineboot -i >/dev/null 2>&1
      timeout 60 wineserver -w >/dev/null 2>&1
    fi
  ) 9>"$WINEPREFIX.lock"
fi
if [ "${1:-}" = wineserver ]; then
  # The server wine starts for itself quits the moment its last client does,
  # so a program starting just then can find it gone ("recvmsg: Connection
  # reset by peer"). A test suite keeps one running with -p, then stops it.
  shift
  for server in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver32; do
    [ -x "$server" ] && exec "$server" "$@"
  done
  exec wineserver "$@"
fi
exec "$wine" "$@"
