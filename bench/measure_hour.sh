#!/usr/bin/env bash
# sonavel-cli measure on an hour of a 48 kHz mono recording (six ten-minute
# passes one after the other): its time and peak memory, as a WAV file read
# in place and as a FLAC file decoded into memory.
#   bash bench/measure_hour.sh [BUILD_DIR]
# Needs ffmpeg to join the parts and make the FLAC file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target sonavel-cli sonavel-flyby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sonavel-flyby" --length 600 --pass 300 --rate 48000 -o "$work/part.wav"
for _ in 1 2 3 4 5 6; do echo "file '$work/part.wav'"; done > "$work/list.txt"
ffmpeg -loglevel error -f concat -safe 0 -i "$work/list.txt" -c copy "$work/hour.wav"
ffmpeg -nostdin -loglevel error -i "$work/hour.wav" -c:a flac "$work/hour.flac"
/usr/bin/time -f "measure of 60 min at 48 kHz: %e s, peak %M KB" \
  "$build/app/cli/sonavel-cli" measure --temp 15C "$work/hour.wav"
/usr/bin/time -f "measure of 60 min at 48 kHz as FLAC: %e s, peak %M KB" \
  "$build/app/cli/sonavel-cli" measure --temp 15C "$work/hour.flac"
