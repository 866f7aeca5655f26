#!/usr/bin/env bash
# sonavel-cli measure on 48 kHz mono recordings from 5 s to 60 minutes: its
# time and peak memory for each length, as a table, to show how they grow
# with the length. Up to ten minutes a recording holds one pass in its
# middle; the longer ones are ten-minute recordings one after the other.
#   bash bench/measure_lengths.sh [BUILD_DIR]
# Needs ffmpeg to join the ten-minute parts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target sonavel-cli sonavel-flyby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for seconds in 5 10 30 60 120 300 600; do
  "$build/sonavel-flyby" --length "$seconds" --rate 48000 -o "$work/$seconds.wav" >/dev/null
done
for minutes in 30 60; do
  for _ in $(seq 1 $((minutes / 10))); do echo "file '$work/600.wav'"; done > "$work/list.txt"
  ffmpeg -nostdin -loglevel error -f concat -safe 0 -i "$work/list.txt" -c copy \
    "$work/$((minutes * 60)).wav"
done
echo "| length | time | time per minute of sound | peak memory |"
echo "|---|---|---|---|"
for seconds in 5 10 30 60 120 300 600 1800 3600; do
  /usr/bin/time -f "%e %M" -o "$work/time.txt" \
    "$build/app/cli/sonavel-cli" measure --temp 15C "$work/$seconds.wav" >/dev/null
  read -r wall kb < "$work/time.txt"
  awk -v s="$seconds" -v t="$wall" -v kb="$kb" 'BEGIN {
    printf "| %s | %.2f s | %.3f s | %.0f MB |\n",
           (s < 60 ? s " s" : s / 60 " min"), t, t / (s / 60), kb / 1024 }'
done
