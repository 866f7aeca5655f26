#!/usr/bin/env bash
# Rendering a 60 s 48 kHz stereo AAC recording with sonavel-cli, side by side
# with ffmpeg decoding the same file to nothing, in one hyperfine run:
#   bash bench/decode_vs_ffmpeg.sh [BUILD_DIR]
# Needs hyperfine and ffmpeg (apt install hyperfine ffmpeg).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target sonavel-cli sonavel-flyby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sonavel-flyby" --length 60 --rate 48000 --channels 2 --speed 180 -o "$work/pass.wav"
ffmpeg -nostdin -loglevel error -i "$work/pass.wav" -c:a aac -b:a 160k "$work/pass.m4a"
hyperfine --warmup 2 --runs 15 \
  -n "sonavel-cli render (AAC 60 s)" "$build/app/cli/sonavel-cli render $work/pass.m4a -o $work/pass.png" \
  -n "ffmpeg -f null (AAC 60 s)" "ffmpeg -nostdin -loglevel error -i $work/pass.m4a -f null -"
