#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test suite:
# the native unit and end-to-end tests, the Windows build's tests under Wine,
# and the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh all

echo "== Linux =="
ctest --test-dir build/linux --output-on-failure -j2

echo "== Windows (Wine) =="
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true   # makes the prefix on first use
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --test-dir build/windows --output-on-failure

if [ -x tests/browser/run.sh ]; then
  echo "== Browser =="
  tests/browser/run.sh
fi
