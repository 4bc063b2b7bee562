#!/usr/bin/env bash
# Produces the file users download: build/windows/release/zekvpn.exe, the
# Windows build stripped of its symbols, then installs, runs, stops and
# removes exactly that file as a service under Wine before it is handed out.
# Usage: scripts/release.sh [--khong-kiem-thu]   (skip the Wine check)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh windows

out=build/windows/release
mkdir -p "$out"
x86_64-w64-mingw32-strip --strip-all -o "$out/zekvpn.exe.tmp" build/windows/zekvpn.exe
mv "$out/zekvpn.exe.tmp" "$out/zekvpn.exe"

if [[ ${1:-} != --khong-kiem-thu ]]; then
  python3 tests/e2e_dich_vu/dich_vu_test.py --wine "$out/zekvpn.exe" \
    build/windows/dv_truy_van.exe build/windows/dv_ghi_lenh.exe
fi

(cd "$out" && sha256sum zekvpn.exe | tee zekvpn.exe.sha256)
ls -l "$out/zekvpn.exe"
