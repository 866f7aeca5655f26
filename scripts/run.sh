#!/usr/bin/env bash
# Installs what is missing, builds Sonavel and starts it on the demo recording
# (or on the recording given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)" --target sonavel sonavel-de

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: Sonavel is built (build/release/app/qt/sonavel), but there is no display to show"
  echo "     its window on: neither DISPLAY nor WAYLAND_DISPLAY is set. Run this command in a"
  echo "     desktop session, or under a virtual display: xvfb-run bash scripts/run.sh"
  exit 1
fi

recording=${1:-samples/demo.wav}
if [ -f "$recording" ]; then
  exec build/release/app/qt/sonavel "$recording"
fi
echo "run: $recording is not there; Sonavel starts with the open dialog."
exec build/release/app/qt/sonavel
