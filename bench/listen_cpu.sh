#!/usr/bin/env bash
# CPU time per second of sound and peak memory of sonavel-cli listen, on the
# tests' ALSA device that reads a raw file (tests/cli/listen_alsa.conf).
# That device keeps no time: it gives sound as fast as it is read, so a run
# is the whole work of SECONDS of sound (every period's read at the rate's
# period size, every write and the sync at each second) done back to back.
# The CPU time it takes is the CPU that real-time listening spends, spread
# over the real seconds; its wall time only shows how far ahead of real time
# the work runs. Default 60 s of 48 kHz stereo.
#   bash bench/listen_cpu.sh [BUILD_DIR] [SECONDS] [RATE] [CHANNELS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-60}
rate=${3:-48000}
channels=${4:-2}
cmake --build "$build" --target sonavel-cli >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Noise, so that nothing in the path can take a shortcut on silence.
head -c $((seconds * rate * channels * 2)) /dev/urandom >"$work/source.raw"
mkdir "$work/saved"
for save in with without; do
  options=(--seconds "$seconds" --rate "$rate" --channels "$channels")
  [ "$save" = with ] && options+=(--save "$work/saved")
  ALSA_CONFIG_PATH="$PWD/tests/cli/listen_alsa.conf" /usr/bin/time -f "%U %S %M %e" \
    -o "$work/time.txt" "$build/app/cli/sonavel-cli" listen \
    --device "sonavel_test_source:INFILE='$work/source.raw'" "${options[@]}" 2>"$work/err.txt"
  read -r user sys peak wall <"$work/time.txt"
  awk -v u="$user" -v s="$sys" -v m="$peak" -v w="$wall" -v n="$seconds" -v save="$save" \
    'BEGIN { printf "%s --save: %.3f ms CPU per second of sound (user %.2f s, system %.2f s), peak memory %d KB, %.2f s wall for %d s of sound\n", save, (u + s) * 1000 / n, u, s, m, w, n }'
done
