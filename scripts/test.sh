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
scripts/wine-run.sh cmd /c exit </dev/null >/dev/null 2>&1 || true  # makes the prefix on first use
# One persistent server for the whole run (each start then costs ~0.2 s, not
# ~1 s). A server still running, from the line above or an aborted run,
# would refuse -p: end it first. Its output goes nowhere, so it never holds
# the caller's pipe open.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true' EXIT
# The first program starts the prefix's background services, which keep its
# standard output and error open until the server ends: a throwaway start,
# so that they never hold a test's pipe.
scripts/wine-run.sh cmd /c exit </dev/null >/dev/null 2>&1
ctest --test-dir build/windows --output-on-failure </dev/null

if [ -x tests/browser/run.sh ]; then
  echo "== Browser =="
  tests/browser/run.sh
fi
