#!/usr/bin/env bash
# Installs what is missing, builds the native program (and nothing else) and
# starts it in the foreground with its data folder inside the checkout
# (./data/RED-EDO).
#
#   scripts/run.sh [--wireguard] [program arguments...]
#
# --wireguard (or ZEKVPN_RUN_WIREGUARD=1): drive real WireGuard through the
# Linux adapters in tools/wireguard-linux, so that "Áp dụng" brings up the
# tunnel interface "rededo" (wireguard-go, UDP port 51820) on this machine and
# clients can connect. Needs root. It changes this host's network (a new
# interface, its address and routes), so it is never done unless asked;
# `scripts/run.sh --wireguard --go-tunnel` removes the tunnel again.
set -euo pipefail
cd "$(dirname "$0")/.."

wireguard=${ZEKVPN_RUN_WIREGUARD:-0}
if [ "${1:-}" = --wireguard ]; then
  wireguard=1
  shift
fi

scripts/setup.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build/linux --target zekvpn

mkdir -p data
export ProgramData="$PWD/data"
if [ "$wireguard" = 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "run.sh --wireguard: can chay voi quyen root (tao giao dien WireGuard)" >&2
    exit 1
  fi
  command -v wireguard-go >/dev/null && command -v wg >/dev/null || {
    echo "run.sh --wireguard: thieu wireguard-go hoac wg (chay scripts/setup.sh)" >&2
    exit 1
  }
  [ -c /dev/net/tun ] || { echo "run.sh --wireguard: thieu /dev/net/tun" >&2; exit 1; }
  export ZEKVPN_WIREGUARD_DIR="$PWD/tools/wireguard-linux"
  export PATH="$ZEKVPN_WIREGUARD_DIR:$PATH"
  echo "WireGuard that: bam \"Ap dung\" de bat tunnel rededo (cong UDP 51820);" \
    "go bang: scripts/run.sh --wireguard --go-tunnel"
elif [ "$(id -u)" -eq 0 ] && command -v wireguard-go >/dev/null; then
  echo "Goi y: scripts/run.sh --wireguard chay WireGuard that tren may nay (thay doi mang cua may)."
fi
exec build/linux/zekvpn "$@"
