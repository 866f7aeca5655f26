#!/usr/bin/env bash
# sonavel-cli measure on a 10 s 48 kHz mono fly-by, side by side with sox
# drawing its spectrogram, in one hyperfine run:
#   bash bench/measure_vs_sox.sh [BUILD_DIR]
# Needs hyperfine and sox (apt install hyperfine sox).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target sonavel-cli sonavel-flyby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sonavel-flyby" --length 10 --rate 48000 --speed 160 -o "$work/pass.wav"
hyperfine --warmup 2 --runs 20 \
  -n "sonavel-cli measure (10 s, 48 kHz)" "$build/app/cli/sonavel-cli measure $work/pass.wav" \
  -n "sox spectrogram (10 s, 48 kHz)" "sox $work/pass.wav -n spectrogram -o $work/sox.png"
