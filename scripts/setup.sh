#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent and non-interactive; runs apt only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  libboost-dev nlohmann-json3-dev libkainjow-mustache-dev libgcrypt20-dev
  libgtest-dev googletest
  g++-mingw-w64-x86-64-posix libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  wine wine64
  wireguard-go wireguard-tools iproute2 iputils-ping procps
  node-qrcode-generator zbar-tools
  chromium nodejs npm curl openssl python3
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  # Node.js from NodeSource carries npm itself and conflicts with Debian's npm.
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
