#pragma once

#include <cstdint>
#include <vector>

#include "analysis/analysis_settings.h"
#include "state/analysis_state.h"

namespace sonavel {

inline constexpr int32_t kMaxFramesPerChannel = 250;

// The spectra of a refresh's frames as the line detector receives them. They
// depend only on the samples and on the settings of the transform, so a
// refresh that repeats another over the same samples takes them from here
// instead of transforming every frame again. Holds what the detector and the
// drawing read: the first N/2 magnitudes, and their phases in fine accuracy.
class SpectrumCache {
 public:
  // What the spectra were computed for, besides the samples.
  struct Key {
    int32_t fft_exponent, accuracy, hop_units, sample_count;
    bool operator==(const Key&) const = default;
  };
  // The key of the state's current size, advance and samples in this accuracy.
  static Key KeyOf(const AnalysisState& s, int accuracy) {
    return {s.FftExponent, accuracy, s.HopUnits, s.SampleCount};
  }

  // Forgets every spectrum; call it whenever the samples change.
  void Clear() { frames_.clear(); }

  // Frame `frame` (from 1) of `channel` into SpectrumBuffer (and the phases
  // into PolarBuffer); false when it is not held for this key.
  bool Restore(AnalysisState& s, const Key& key, int32_t channel, int32_t frame) const;
  // Keeps the spectrum in the state as that frame's.
  void Store(const AnalysisState& s, const Key& key, int32_t channel, int32_t frame);

  // Computes every frame that a refresh with these settings analyses, spread
  // over `threads` threads, each with its own work buffers. The state must
  // hold the settings already (ApplySettings) and the FFT tables; it is only
  // read.
  void Fill(const AnalysisState& s, const AnalysisSettings& settings, int threads);

 private:
  void Prepare(const Key& key);

  Key key_{};
  // Per channel and frame: N/2 magnitudes, then N/2 phases in fine accuracy.
  std::vector<std::vector<double>> frames_;
};

}  // namespace sonavel
