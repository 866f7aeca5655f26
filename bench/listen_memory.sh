#!/usr/bin/env bash
# Memory of sonavel-cli listen over a long listening: its resident set
# (VmRSS in /proc) sampled every INTERVAL seconds of the clock while it
# listens with --save to 48 kHz stereo on the tests' ALSA device that reads a
# raw file (tests/cli/listen_alsa.conf), against the seconds of sound heard
# so far (read from the growing recording's size), and its peak (VmHWM).
# An hour of sound, then a minute for comparison. The device keeps no time:
# it gives sound as fast as it is read, so an hour takes as long as its work.
# The sound is four simulated passes at 100 to 250 km/h, each 30 s long,
# repeated, so that the live measurement's whole runs come all along as well
# as its search; the passes and the refused candidates it printed are counted.
# Disk: the source and the recording take 691 MB each while it runs.
#   bash bench/listen_memory.sh [BUILD_DIR] [INTERVAL_S]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
interval=${2:-1}
rate=48000
channels=2
frame_bytes=$((channels * 2))
cmake --build "$build" --target sonavel-cli sonavel-flyby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two minutes of passes, their samples without the 44-byte header, thirty
# times over: an hour.
speed=100
for part in 1 2 3 4; do
  "$build/sonavel-flyby" --speed "$speed" --length 30 --pass 15 --rate "$rate" \
    --channels "$channels" --seed "$part" -o "$work/part.wav"
  tail -c +45 "$work/part.wav" >>"$work/two_minutes.raw"
  speed=$((speed + 50))
done
for _ in $(seq 30); do cat "$work/two_minutes.raw"; done >"$work/source.raw"
rm "$work/part.wav" "$work/two_minutes.raw"

# The value in kB of a field of /proc/PID/status; empty once the process is gone.
status_kb() { awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status" 2>/dev/null || true; }

listen() {
  local seconds=$1 saved="$work/saved-$1"
  mkdir "$saved"
  ALSA_CONFIG_PATH="$PWD/tests/cli/listen_alsa.conf" "$build/app/cli/sonavel-cli" listen \
    --device "sonavel_test_source:INFILE='$work/source.raw'" --rate "$rate" \
    --channels "$channels" --seconds "$seconds" --save "$saved" \
    >"$work/passes.txt" 2>"$work/err.txt" &
  local pid=$! start peak=0 rss hwm bytes file
  start=$(date +%s.%N)
  echo "$seconds s of ${rate} Hz stereo sound, sampled every ${interval} s of the clock:"
  printf '%10s %12s %10s\n' "clock s" "sound s" "RSS MB"
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(status_kb "$pid" VmRSS)
    hwm=$(status_kb "$pid" VmHWM)
    file=$(find "$saved" -name '*.wav' -print -quit)
    bytes=$([ -n "$file" ] && stat -c %s "$file" || echo 44)
    if [ -n "$rss" ]; then
      [ "${hwm:-0}" -gt "$peak" ] && peak=$hwm
      awk -v c="$(date +%s.%N)" -v s="$start" -v b="$bytes" -v f="$frame_bytes" -v r="$rate" \
        -v m="$rss" 'BEGIN { printf "%10.1f %12.1f %10.1f\n", c - s, (b - 44) / f / r, m / 1024 }'
    fi
    sleep "$interval"
  done
  wait "$pid"
  awk -v p="$peak" -v n="$(grep -c ' km/h ' "$work/passes.txt" || true)" \
    -v r="$(grep -c 'no measurement' "$work/passes.txt" || true)" \
    'BEGIN { printf "peak resident (VmHWM, last seen): %.1f MB; printed %d passes, %d refused candidates\n", p / 1024, n, r }'
  tail -n 1 "$work/err.txt"
  rm -rf "$saved"
  echo
}

listen 3600
listen 60
