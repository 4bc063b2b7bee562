#!/usr/bin/env bash
# Builds both targets: build/linux (native, with the configuration loader's
# fuzzer in build/linux/fuzz when clang is there) and build/windows (MinGW-w64).
# Usage: scripts/build.sh [linux|windows|all]   (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

if [[ $which == linux || $which == all ]]; then
  cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build build/linux
fi
if [[ $which == windows || $which == all ]]; then
  cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake "${launcher[@]}" >/dev/null
  cmake --build build/windows
fi
