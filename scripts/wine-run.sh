#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's quiet settings and the
# prefix inside build/windows (made on first use).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1 || true
  # Lets the server write the new registry out; bounded, since a persistent
  # server started meanwhile would never end.
  timeout 60 wineserver -w 2>/dev/null || true
fi
exec wine "$@"
