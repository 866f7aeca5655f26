#!/usr/bin/env bash
# The window's CPU while it listens in real time at 48 kHz stereo: ALSA's
# default input replaced by one that reads a FIFO, which a writer fills at the
# sound's own pace with a speed trial (passes at 120, 150 and 180 km/h, 16 s
# each, 14 s of quiet after each, repeated); the window under a virtual
# display, Ctrl+L pressed as a user does. The CPU time of the whole program,
# every thread (capture, recording, live measurement, picture, drawing) over
# SECONDS of listening, is its share of one core. With SHOTS_DIR, screenshots
# of the window while listening, after the third pass, and once the recording
# has opened.
#   bash bench/listen_window_cpu.sh [BUILD_DIR] [SECONDS] [SHOTS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-60}
shots=${3:-}
display=:97
cmake --build "$build" --target sonavel sonavel-flyby >/dev/null
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

speeds=(120 150 180)
parts=()
for i in 0 1 2; do
  "$build/sonavel-flyby" --speed "${speeds[$i]}" --length 16 --rate 48000 --channels 2 \
    --seed $((i + 1)) -o "$work/whole$i.wav"
  # Heard coming and going, as a real pass is.
  sox "$work/whole$i.wav" "$work/pass$i.wav" fade 2 16 2
  sox -n -r 48000 -c 2 -b 16 "$work/quiet$i.wav" synth 14 whitenoise vol 0.005
  parts+=("$work/pass$i.wav" "$work/quiet$i.wav")
done
sox "${parts[@]}" -t raw -e signed -b 16 "$work/trial.raw"

mkfifo "$work/input.fifo"
cat >"$work/alsa.conf" <<CONF
pcm.!default {
  type file
  slave.pcm { type null }
  file "/dev/null"
  infile "$work/input.fifo"
  format "raw"
}
CONF
# 20 ms at a time, each at its moment of the sound's own clock.
python3 - "$work/trial.raw" "$work/input.fifo" <<'PY' &
import sys, time
data = open(sys.argv[1], 'rb').read()
block = 48000 * 2 * 2 // 50
with open(sys.argv[2], 'wb', buffering=0) as fifo:
    start, sent = time.monotonic(), 0
    while True:
        for at in range(0, len(data), block):
            fifo.write(data[at:at + block])
            sent += 1
            delay = start + sent / 50 - time.monotonic()
            if delay > 0:
                time.sleep(delay)
PY
pids+=($!)

Xvfb "$display" -screen 0 1600x900x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY=$display HOME=$work ALSA_CONFIG_PATH=$work/alsa.conf
"$build/app/qt/sonavel" samples/demo.wav >/dev/null 2>&1 &
app=$!
pids+=($app)
window=$(xdotool search --sync --onlyvisible --name Sonavel | head -n 1)
sleep 2
xdotool windowfocus --sync "$window" key ctrl+l
cpu() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
ticks=$(getconf CLK_TCK)
# The screenshots need the three passes heard: 80 s of listening at least.
run=$seconds
[ -n "$shots" ] && [ "$run" -lt 80 ] && run=80
start=$(cpu)
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  sleep 40
  import -window root "$shots/listening.png"
  sleep $((run - 40))
  import -window root "$shots/after-three-passes.png"
else
  sleep "$run"
fi
used=$(($(cpu) - start))
awk -v t="$used" -v hz="$ticks" -v s="$run" \
  'BEGIN { printf "window listening at 48 kHz stereo: %.2f s CPU in %d s, %.1f %% of one core\n", t / hz, s, 100 * t / hz / s }'
xdotool windowfocus --sync "$window" key ctrl+l
sleep 4
[ -z "$shots" ] || import -window root "$shots/opened.png"
