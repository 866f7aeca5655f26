#!/usr/bin/env bash
# sonavel-cli render on a 15 s 44.1 kHz stereo fly-by (both channels) and on
# the demo recording, side by side with sox drawing its spectrogram of the
# same file, in one hyperfine run each:
#   bash bench/render_vs_sox.sh [BUILD_DIR] [BASELINE_CLI]
# BASELINE_CLI, another build's sonavel-cli, runs in the same hyperfine run,
# for a before and after. Needs hyperfine and sox (apt install hyperfine sox).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
baseline=${2:-}
cmake --build "$build" --target sonavel-cli sonavel-flyby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sonavel-flyby" --length 15 --rate 44100 --channels 2 --speed 150 -o "$work/stereo.wav"
cli="$build/app/cli/sonavel-cli"
for case in "stereo.wav --channel both" "demo.wav"; do
  set -- $case
  file=$1
  shift
  [ "$file" = demo.wav ] && path=samples/demo.wav || path=$work/$file
  runs=(-n "sonavel-cli render ($file)" "$cli render $* $path -o $work/sonavel.png")
  [ -n "$baseline" ] &&
    runs+=(-n "baseline render ($file)" "$baseline render $* $path -o $work/baseline.png")
  runs+=(-n "sox spectrogram ($file)" "sox $path -n spectrogram -o $work/sox.png")
  hyperfine -N --warmup 3 --runs 30 "${runs[@]}"
done
