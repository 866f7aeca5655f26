#!/usr/bin/env bash
# sonavel-cli measure on twenty one-minute recordings in one call, half of
# them WAV files read in place and half FLAC files decoded into memory: its
# time and peak memory.
#   bash bench/measure_many_files.sh [BUILD_DIR]
# Needs ffmpeg to make the FLAC files.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target sonavel-cli sonavel-flyby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=()
for n in $(seq 1 20); do
  # Passes of 80 to 270 km/h, mono and stereo, at 44.1 and 48 kHz.
  rate=$((n % 2 ? 44100 : 48000))
  channels=$((n % 4 < 2 ? 1 : 2))
  "$build/sonavel-flyby" --length 60 --speed $((60 + 10 * n)) --rate "$rate" \
    --channels "$channels" --seed "$n" -o "$work/pass$n.wav"
  if ((n % 2 == 0)); then
    ffmpeg -nostdin -loglevel error -i "$work/pass$n.wav" -c:a flac "$work/pass$n.flac"
    rm "$work/pass$n.wav"
    files+=("$work/pass$n.flac")
  else
    files+=("$work/pass$n.wav")
  fi
done
/usr/bin/time -f "measure of 20 one-minute files (10 WAV, 10 FLAC): %e s, peak %M KB" \
  "$build/app/cli/sonavel-cli" measure --temp 15C --format csv "${files[@]}" >/dev/null
