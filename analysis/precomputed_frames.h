#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/analysis_settings.h"
#include "analysis/frame_source.h"
#include "state/analysis_state.h"

namespace sonavel {

// The spectra of every frame a refresh with these settings analyses, made at
// once on two threads (half each) and kept. Refreshes with the same settings
// take them instead of transforming: the command line's two refreshes of one
// picture transform each frame once, and its threads meet once, not at every
// frame. The frames of both channels of 250 frames of 1024 points take 2 MB
// (4 MB with the phases of fine accuracy).
class PrecomputedFrames : public FrameSource {
 public:
  // The state must hold the settings already (ApplySettings) and the FFT
  // tables; its samples must not change while the spectra are taken.
  PrecomputedFrames(const AnalysisState& s, const AnalysisSettings& settings);

  bool Provides(int32_t channel, int32_t frame) const override;
  void Take(AnalysisState& s, int32_t channel, int32_t frame) override;

 private:
  struct Job {
    int32_t channel, frame, start;
  };
  // The index of the frame in jobs_, or -1 when the refresh does not analyse it.
  int64_t JobOf(int32_t channel, int32_t frame) const;
  void Make(const AnalysisState& s, size_t first, size_t end);

  int accuracy_;
  size_t bins_;
  size_t width_;  // values per frame: magnitudes, then phases in fine accuracy
  std::vector<Job> jobs_;
  int64_t first_of_channel_[2] = {-1, -1};
  // jobs_.size() x width_, left unset until made: each value is written once
  // before it is read.
  std::unique_ptr<double[]> values_;
};

}  // namespace sonavel
