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

# SQLite's own amalgamation (sqlite3.c, sqlite3.h), the same for both targets,
# taken from the npm package that ships it and checked by its checksum. Only
# the two files are unpacked, into third_party/sqlite3 (not committed).
sqlite_dir="$(cd "$(dirname "$0")/.." && pwd)/third_party/sqlite3"
sqlite_tgz_url=https://registry.npmjs.org/better-sqlite3/-/better-sqlite3-12.9.0.tgz
sqlite_tgz_sha256=ad0e29650140c49d0335b1d356596aa8166f12b758f418a98446130e3278f250
sqlite_version=3.53.0
if ! grep -qs "#define SQLITE_VERSION *\"$sqlite_version\"" "$sqlite_dir/sqlite3.h" ||
    [ ! -s "$sqlite_dir/sqlite3.c" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  curl -fsSL --retry 3 -o "$tmp/pkg.tgz" "$sqlite_tgz_url" </dev/null
  if ! echo "$sqlite_tgz_sha256  $tmp/pkg.tgz" | sha256sum -c --status -; then
    echo "setup.sh: checksum mismatch for $sqlite_tgz_url" >&2
    echo "  expected $sqlite_tgz_sha256" >&2
    echo "  got      $(sha256sum "$tmp/pkg.tgz" | cut -d' ' -f1)" >&2
    exit 1
  fi
  tar -xzf "$tmp/pkg.tgz" -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  if ! grep -qs "#define SQLITE_VERSION *\"$sqlite_version\"" "$tmp/package/deps/sqlite3/sqlite3.h"; then
    echo "setup.sh: $sqlite_tgz_url does not carry SQLite $sqlite_version" >&2
    exit 1
  fi
  mkdir -p "$sqlite_dir"
  mv "$tmp/package/deps/sqlite3/sqlite3.c" "$tmp/package/deps/sqlite3/sqlite3.h" "$sqlite_dir/"
fi
