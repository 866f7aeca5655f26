#!/usr/bin/env bash
# A long fuzzing campaign of the WAV reader, outside the test command:
#   bash tests/fuzz/run_campaign.sh [SECONDS] [JOBS]
# It builds the fuzz target, seeds it with the WAV corpus (each file once per
# edition) and the fuzz seeds, and keeps what it finds in build/fuzz-campaign.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-1800}
jobs=${2:-1}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONAVEL_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz --target wav_reader_fuzz
work=build/fuzz-campaign
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"
# The target's first byte picks the edition: 0 English, 1 German.
for file in tests/corpus/*.wav; do
  name=$(basename "$file" .wav)
  { printf '\000'; cat "$file"; } > "$work/seeds/${name}_en.wav"
  { printf '\001'; cat "$file"; } > "$work/seeds/${name}_de.wav"
done
cp tests/fuzz/seeds/* "$work/seeds/"
exec build/fuzz/tests/fuzz/wav_reader_fuzz -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
  -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds"
