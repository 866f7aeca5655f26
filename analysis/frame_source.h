#pragma once

#include <cstdint>

#include "state/analysis_state.h"

namespace sonavel {

// Spectra of a refresh's frames made elsewhere than in its frame loop.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Whether it makes frame `frame` (from 1) of `channel`.
  virtual bool Provides(int32_t channel, int32_t frame) const = 0;
  // Puts that frame's spectrum as the line detector receives it into
  // SpectrumBuffer (the first N/2 bins) and, in fine accuracy, its phases
  // into PolarBuffer.
  virtual void Take(AnalysisState& s, int32_t channel, int32_t frame) = 0;
};

}  // namespace sonavel
