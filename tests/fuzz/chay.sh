#!/usr/bin/env bash
# Runs the configuration loader's fuzzer (built with the other targets, see
# tests.cmake) for a bounded time over the small corpus kept beside this
# script. Inputs it finds go to a scratch folder, never into the repository;
# a crashing input is left beside the fuzzer and its path printed.
# Usage: tests/fuzz/chay.sh FUZZER [SECONDS]   (default 20 s)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=$1
seconds=${2:-20}

if [[ ! -x $fuzzer ]]; then
  echo "khong thay $fuzzer: chay scripts/build.sh linux truoc" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# -timeout: one input running for seconds is a hang, reported as a failure.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/cau_hinh.dict" -artifact_prefix="$(dirname "$fuzzer")/" -print_final_stats=1 \
  "$scratch" "$here/corpus" </dev/null
