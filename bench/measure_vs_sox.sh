#!/usr/bin/env bash
# sonavel-cli measure side by side with sox drawing its spectrogram of the
# same recording, each pair in one hyperfine run: a 10 s and a 10-minute
# 48 kHz mono fly-by; then sonavel-cli info on the 10 s file, from the
# process's start to its exit.
#   bash bench/measure_vs_sox.sh [BUILD_DIR]
# Needs hyperfine and sox (apt install hyperfine sox).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target sonavel-cli sonavel-flyby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli="$build/app/cli/sonavel-cli"
"$build/sonavel-flyby" --length 10 --rate 48000 --speed 160 -o "$work/pass.wav"
"$build/sonavel-flyby" --length 600 --rate 48000 -o "$work/long.wav"
hyperfine -N --warmup 2 --runs 20 \
  -n "sonavel-cli measure (10 s, 48 kHz)" "$cli measure $work/pass.wav" \
  -n "sox spectrogram (10 s, 48 kHz)" "sox $work/pass.wav -n spectrogram -o $work/sox.png"
hyperfine -N --warmup 1 --runs 5 \
  -n "sonavel-cli measure (10 min, 48 kHz)" "$cli measure $work/long.wav" \
  -n "sox spectrogram (10 min, 48 kHz)" "sox $work/long.wav -n spectrogram -o $work/sox.png"
hyperfine -N --warmup 5 --runs 100 -n "sonavel-cli info (10 s WAV)" "$cli info $work/pass.wav"
