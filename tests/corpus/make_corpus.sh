#!/usr/bin/env bash
# Makes the WAV corpus of the reader's tests and of its fuzz target with sox
# and espeak-ng. The files are kept in the repository; run this only to make
# them anew (it needs the packages sox, libsox-fmt-all and espeak-ng).
set -euo pipefail
cd "$(dirname "$0")"
rm -f -- *.wav

tone() {  # tone NAME SOX-OUTPUT-OPTIONS... : 30 ms of two tones at 8 kHz
  local name=$1; shift
  sox -n -r 8000 "$@" "$name.wav" synth 0.03 sine 440 sine 1250 gain -3
}

tone pcm_u8_mono           -c 1 -b 8  -e unsigned-integer
tone pcm_u8_stereo         -c 2 -b 8  -e unsigned-integer
tone pcm_s16_mono          -c 1 -b 16 -e signed-integer
tone pcm_s16_stereo        -c 2 -b 16 -e signed-integer
tone pcm_s24_mono          -c 1 -b 24 -e signed-integer
tone pcm_s24_stereo        -c 2 -b 24 -e signed-integer
tone pcm_s32_stereo        -c 2 -b 32 -e signed-integer
tone float32_mono          -c 1 -b 32 -e floating-point
tone float64_stereo        -c 2 -b 64 -e floating-point
tone mulaw_mono            -c 1 -b 8  -e u-law
tone alaw_mono             -c 1 -b 8  -e a-law
tone ima_adpcm_mono        -c 1 -b 4  -e ima-adpcm
tone ms_adpcm_stereo       -c 2 -b 4  -e ms-adpcm
tone pcm_s16_3ch           -c 3 -b 16 -e signed-integer
tone pcm_s16_4ch           -c 4 -b 16 -e signed-integer
tone pcm_s16_5ch           -c 5 -b 16 -e signed-integer
tone pcm_s16_6ch           -c 6 -b 16 -e signed-integer
tone pcm_u8_6ch            -c 6 -b 8  -e unsigned-integer
# An odd number of 8-bit samples: an odd data chunk.
sox -n -r 8000 -c 1 -b 8 -e unsigned-integer odd_u8_mono.wav synth 0.030125 sine 700
# Speech, written to a file and to a pipe (whose header cannot know the length).
espeak-ng -w espeak_file.wav "Sonavel"
espeak-ng --stdout "Sonavel" > espeak_pipe.wav
ls -l -- *.wav
