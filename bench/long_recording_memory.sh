#!/usr/bin/env bash
# Time and peak memory of opening long recordings with sonavel-cli info: a
# 2-minute and a 1-hour 48 kHz stereo 16-bit WAV file, and the 2-minute one as
# AAC. The 1-hour file takes 691 MB of disk while it runs.
#   bash bench/long_recording_memory.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target sonavel-cli sonavel-flyby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sonavel-flyby" --length 120 --rate 48000 --channels 2 -o "$work/two_minutes.wav"
ffmpeg -nostdin -loglevel error -i "$work/two_minutes.wav" -c:a aac "$work/two_minutes.m4a"
# One hour: the two-minute pass thirty times over.
ffmpeg -nostdin -loglevel error -stream_loop 29 -i "$work/two_minutes.wav" -c:a pcm_s16le \
  "$work/one_hour.wav"
for file in two_minutes.wav two_minutes.m4a one_hour.wav; do
  cat "$work/$file" >/dev/null  # from the page cache, as a file opened twice is
  /usr/bin/time -f "$file: %e s, peak memory %M KB" "$build/app/cli/sonavel-cli" info \
    "$work/$file" >/dev/null
done
