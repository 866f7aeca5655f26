#!/usr/bin/env bash
# Installs what is missing, builds Sonavel and starts it on the demo recording
# (or on the WAV file given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)"

recording=${1:-samples/demo.wav}
program=build/release/app/sonavel
if [ ! -x "$program" ]; then
  echo "run: this build has the analysis core only; the Sonavel window is not part of it yet."
  exit 0
fi
exec "$program" "$recording"
