#pragma once

#include <cstdint>
#include <span>

#include "analysis/analysis_settings.h"
#include "state/analysis_state.h"

namespace sonavel {

// What the line detector decided for one frame: the limit it started from (in
// tenths) and the band of line points it aimed for.
struct DetectorResult {
  int32_t start_limit = 0;  // as the limit label shows it
  int low = 0;
  int high = 0;
};

// One analysed frame, while its results are still in the state.
struct FrameReport {
  int32_t channel = 0;       // 0 left, 1 right
  int32_t frame_index = 0;   // 1 for the first frame of the channel's run
  int32_t first_sample = 0;  // store position of the frame's first sample (from 1)
  // The cleaned spectrum: bin k's level, N/2 bins; a bin is a line where it is above 0.
  std::span<const ComplexEntry> spectrum;
  bool detected = false;  // the detector ran, so `detector` holds its decision
  DetectorResult detector;
  const AnalysisSettings* settings = nullptr;
};

// Told of every frame a refresh analyses. Drawing is one observer, the
// spectra export another; this one ignores them all.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // A channel's run begins: the markers are reset, no frame analysed yet.
  virtual void ChannelStarted(int32_t /*channel*/) {}
  virtual void FrameAnalysed(const FrameReport& /*frame*/) {}
  virtual void ChannelEnded(int32_t /*channel*/) {}
};

}  // namespace sonavel
