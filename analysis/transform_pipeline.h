#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/analysis_settings.h"
#include "analysis/frame_source.h"
#include "state/analysis_state.h"

namespace sonavel {

// Transforms a share of the frames of one refresh on a second thread, a few
// frames ahead of the refresh, which transforms the rest itself: on two
// cores the spectra come at up to twice the speed, and only a small ring of
// frames is held.
class TransformPipeline : public FrameSource {
 public:
  // Starts the second thread for a refresh of `s` with `settings`; it makes
  // `share` of the frames (0 to 1), spread evenly. The refresh's own work on
  // each frame tells the best share: the more it does besides transforming,
  // the more the second thread should take. The state must hold the settings
  // already (ApplySettings) and the FFT tables; its samples must not change
  // while the pipeline exists.
  TransformPipeline(const AnalysisState& s, const AnalysisSettings& settings, double share);
  ~TransformPipeline() override;
  TransformPipeline(const TransformPipeline&) = delete;
  TransformPipeline& operator=(const TransformPipeline&) = delete;

  // Whether it makes frame `frame` (from 1) of `channel`.
  bool Provides(int32_t channel, int32_t frame) const override;
  // Waits for that frame and puts its spectrum as the line detector receives
  // it into SpectrumBuffer (the first N/2 bins) and, in fine accuracy, its
  // phases into PolarBuffer.
  void Take(AnalysisState& s, int32_t channel, int32_t frame) override;

 private:
  struct Job {
    int32_t channel, frame, start;
  };
  static constexpr size_t kRing = 8;

  // The index of the frame in jobs_, or -1 when the refresh does not analyse it.
  int64_t JobOf(int32_t channel, int32_t frame) const;
  size_t SlotOf(int64_t g) const { return static_cast<size_t>(ring_place_[g]) % kRing; }
  void Run(std::unique_ptr<AnalysisState> work);

  const AnalysisState& s_;
  int accuracy_;
  size_t bins_;
  std::vector<Job> jobs_;
  int64_t first_of_channel_[2] = {-1, -1};
  std::vector<int64_t> ring_place_;  // per job: its place in the second thread's order, or -1

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int64_t> held_;                // per ring slot: the job it holds, or -1
  std::vector<std::vector<double>> values_;  // per ring slot: magnitudes, then phases
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace sonavel
