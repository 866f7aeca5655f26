#!/usr/bin/env bash
# Writes the seeds of measure_fuzz into tests/fuzz/measure_seeds:
#   bash tests/fuzz/make_measure_seeds.sh [BUILD_DIR]
# Each seed is five bytes of layout and settings (see measure_fuzz.cpp), then
# samples: short fly-bys from the simulator, and a few patterns that the
# target repeats to a length (silence, a steady tone, NaN and infinity).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
out=tests/fuzz/measure_seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# The samples of a simulated fly-by: the WAV file's data after its 44-byte header.
flyby() {
  local name=$1 layout=$2
  shift 2
  "$build/sonavel-flyby" --rate 8000 "$@" -o "$work/$name.wav"
  [ "$(dd if="$work/$name.wav" bs=1 skip=36 count=4 status=none)" = data ] ||
    { echo "unexpected header in $name.wav" >&2; exit 1; }
  { printf "$layout"; tail -c +45 "$work/$name.wav"; } > "$out/$name"
}

# 8 kHz 8-bit mono, 15 C, the samples as they are.
flyby flyby_u8_mono '\000\227\000\000\000' --bits 8 --length 1.5 --speed 140
# 8 kHz 8-bit stereo with a hint at the middle near 300 Hz.
flyby flyby_u8_stereo_hint '\006\227\002\200\023' --bits 8 --channels 2 --length 1.2 --speed 180
# 8 kHz 16-bit mono, an assumed temperature.
flyby flyby_s16_mono '\014\227\001\000\000' --bits 16 --length 1.2 --speed 100 --rpm 6000

# 8 kHz float mono repeated to 1.875 s: zero, NaN, infinity, minus infinity, 1e30, 0.5.
printf '\030\227\170\000\000\000\000\000\000\000\000\300\177\000\000\200\177\000\000\200\377\312\362\111\161\000\000\000\077' \
  > "$out/float_nan_inf"
# 48 kHz 8-bit stereo silence repeated to 1.5 s.
printf '\013\000\140\000\000\200\200' > "$out/silence_u8_stereo"
# 16 kHz 16-bit mono, one period of a square wave repeated to 1.5 s: a steady tone.
{ printf '\016\377\140\000\000'; for _ in $(seq 20); do printf '\000\100'; done
  for _ in $(seq 20); do printf '\000\300'; done; } > "$out/steady_square_s16"
ls -l "$out"
