#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "measure/measure_samples.h"
#include "measure/pass_search.h"

namespace sonavel {

// The measurement's search of one band, run over a stream as it grows: each
// frame of the transform is computed once, from the sound it covers, and
// added to evidence that counts from the stream's start, so its candidates
// are the stream's. A frame is computed alone, so it is the frame the
// measurement of any stretch holding it computes.
class StreamingSearch {
 public:
  StreamingSearch(int32_t rate, double fmin_hz, double fmax_hz, double window_s);
  ~StreamingSearch();

  // Adds the frames that `sound` completes; its frame 0 is the stream's
  // `first_frame`. Frames it no longer holds are skipped.
  void Add(const MeasureSamples& sound, int64_t first_frame);
  // The strongest candidates so far, closest approaches in stream seconds;
  // those before `forget_before_s` are dropped for good.
  std::vector<PassCandidate> Candidates(double min_score, int most, double forget_before_s);

 private:
  double fmin_hz_, fmax_hz_, window_s_;
  int hop_ = 1;             // samples between frames
  int64_t next_frame_ = 0;  // the next transform frame of the stream
  std::unique_ptr<HarmonicEvidence> evidence_;
};

}  // namespace sonavel
