// Feeds arbitrary bytes to the WAV reader. The first byte picks the edition and
// the view; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/errors.h"
#include "wav/wav_reader.h"

using namespace sonavel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AnalysisState& state = *NewAnalysisState().release();
  // A mono file settles the channel choice at its first stored position.
  struct Observer : LoadObserver {
    void ChannelsKnown(bool) override {
      if (state.SampleCount != 1) __builtin_trap();
    }
  };
  static Observer observer;
  if (size == 0) return 0;
  const Edition& edition = (data[0] & 1) ? kGermanEdition : kEnglishEdition;
  state.GraphicMode = (data[0] >> 1) & 3;
  state.FftLast = 127;
  state.AutoHop = true;
  SpanByteSource source(std::span<const uint8_t>(data + 1, size - 1));
  try {
    ReadWavefile(state, edition, source, observer);
  } catch (const SonavelError&) {
  }
  if (state.SampleCount < 0 || state.SampleCount > kMaxSamples) __builtin_trap();
  return 0;
}
