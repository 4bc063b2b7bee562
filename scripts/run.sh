#!/usr/bin/env bash
# Installs what is missing, builds the native program and starts it in the
# foreground with its data folder inside the checkout (./data/RED-EDO).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh linux
mkdir -p data
export ProgramData="$PWD/data"
exec build/linux/zekvpn "$@"
