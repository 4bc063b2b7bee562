#!/usr/bin/env bash
# Browser tests of the web administration: starts the real executable on a
# free loopback port with a fresh data folder and stand-in WireGuard tools,
# then drives its pages in Debian's headless Chromium.
#
#   tests/browser/run.sh [group...]     groups: the files in tests/ (may-khach, ...)
#
# ZEKVPN_EXE       the program under test (default build/linux/zekvpn)
# ZEKVPN_DOCS=1    also refresh the screenshots in docs/
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=${ZEKVPN_EXE:-$root/build/linux/zekvpn}
[ -x "$exe" ] || { echo "khong thay chuong trinh: $exe (chay scripts/build.sh linux)" >&2; exit 1; }
[ -x /usr/bin/chromium ] || { echo "khong thay /usr/bin/chromium (chay scripts/setup.sh)" >&2; exit 1; }

cd "$here"
# npm ci leaves node_modules/.package-lock.json behind; reinstall when it is
# missing or older than the committed lock file.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  timeout 300 npm ci --no-audit --no-fund
fi

artifacts=$here/artifacts
rm -rf "$artifacts"
mkdir -p "$artifacts"

work=$(mktemp -d /tmp/zekvpn-browser.XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  cp "$work/wireguard/calls.log" "$artifacts/wireguard-calls.log" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Stand-in WireGuard tools and sc, copied so that their state stays in $work.
wgdir=$work/wireguard
mkdir -p "$wgdir"
cp "$here"/stand-ins/* "$wgdir"/
export ZEKVPN_WIREGUARD_DIR=$wgdir
export PATH=$wgdir:$PATH
export ProgramData=$work/programdata
mkdir -p "$ProgramData"
data=$ProgramData/RED-EDO

# First run with WireGuard "missing": creates rededo.json and the password note
# without binding the default web address, which may be in use on this machine.
ZEKVPN_WIREGUARD_DIR=$work/khong-co "$exe" --apdung >"$artifacts/lan-dau.log" 2>&1 || {
  cat "$artifacts/lan-dau.log" >&2
  exit 1
}
[ -f "$data/rededo.json" ] || { echo "lan dau khong tao $data/rededo.json" >&2; exit 1; }

port=$(node "$here/lib/cong-trong.js" "$data/rededo.json")

"$exe" >"$artifacts/server.log" 2>&1 &
server_pid=$!

# Bounded wait for the listener.
for i in $(seq 150); do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "chuong trinh dung khi khoi dong:" >&2
    cat "$artifacts/server.log" >&2
    exit 1
  fi
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  [ "$i" -eq 150 ] && { echo "web khong mo cong $port sau 15 s" >&2; cat "$artifacts/server.log" >&2; exit 1; }
  sleep 0.1
done

export ZEKVPN_EXE=$exe
export ZEKVPN_URL=http://127.0.0.1:$port
export ZEKVPN_DATA=$data
export ZEKVPN_WG_STANDIN=$wgdir
export ZEKVPN_ARTIFACTS=$artifacts
export ZEKVPN_DOCS_DIR=$root/docs

export ZEKVPN_NHOM="${*:-${ZEKVPN_NHOM:-}}"
timeout 420 node --test "$here/tests/tat-ca.test.js"
