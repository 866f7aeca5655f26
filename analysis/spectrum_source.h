#pragma once

#include <cstdint>

#include "state/analysis_state.h"

namespace sonavel {

inline constexpr int32_t kMaxFramesPerChannel = 250;

// Where a refresh may take a frame's spectrum from instead of conditioning
// and transforming the frame itself.
class SpectrumSource {
 public:
  virtual ~SpectrumSource() = default;
  // Whether it gives frame `frame` (from 1) of `channel`.
  virtual bool Provides(int32_t channel, int32_t frame) const = 0;
  // Puts that frame's spectrum as the line detector receives it into
  // SpectrumBuffer (the first N/2 bins) and, in fine accuracy, its phases
  // into PolarBuffer.
  virtual void Take(AnalysisState& s, int32_t channel, int32_t frame) = 0;
};

}  // namespace sonavel
