// Feeds arbitrary bytes to the decoder of every recording that is not a PCM
// WAV file. The first byte picks the edition; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/errors.h"
#include "decode/ffmpeg_decoder.h"

using namespace sonavel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AnalysisState& state = *NewAnalysisState().release();
  static LoadObserver observer;
  if (size == 0) return 0;
  const Edition& edition = (data[0] & 1) ? kGermanEdition : kEnglishEdition;
  try {
    DecodeRecordingBytes(state, edition, std::span<const uint8_t>(data + 1, size - 1), "fuzz",
                         observer);
  } catch (const SonavelError&) {
  }
  if (state.SampleCount < 0 || state.SampleCount > kMaxSamples ||
      state.SampleCount > state.Recording.Frames())
    __builtin_trap();
  return 0;
}
