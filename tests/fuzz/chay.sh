#!/usr/bin/env bash
# Builds the configuration loader's fuzzer with clang and runs it for a
# bounded time over the small corpus kept beside this script. Inputs it finds
# go to a scratch folder, never into the repository; a crashing input is left
# in the build folder and its path printed.
# Usage: tests/fuzz/chay.sh BUILD_DIR [SECONDS]   (default 20 s)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=${2:-20}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# -timeout: one input running for seconds is a hang, reported as a failure.
"$build/fuzz_nap_cau_hinh" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/cau_hinh.dict" -artifact_prefix="$build/" -print_final_stats=1 \
  "$scratch" "$here/corpus" </dev/null
