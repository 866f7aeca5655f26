#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "measure/flyby_measurement.h"
#include "measure/measuring_transform.h"

namespace sonavel {

// The frames of a stretch of the recording, transformed once and kept for
// tracking: levels in dB and whitened levels of the band, frame by frame.
class FrameSpan {
 public:
  FrameSpan(MeasuringTransform& transform, int64_t first, int64_t count);
  // A stretch of another span's frames, sharing them: `whole` outlives it,
  // and its frames there are computed already.
  FrameSpan(const FrameSpan& whole, int64_t first, int64_t count);
  int64_t First() const { return first_; }
  int64_t Count() const { return count_; }
  const float* Level(int64_t frame) const { return &level_[(frame - first_) * bins_]; }
  const float* Whitened(int64_t frame) const { return &whitened_[(frame - first_) * bins_]; }
  const MeasuringTransform& Transform() const { return transform_; }
  // Computes a frame into the span (of a span that owns its frames).
  void Compute(int64_t frame);
  void ComputeMissing();

 private:
  MeasuringTransform& transform_;
  int64_t first_, count_;
  int bins_;
  // Written once, frame by frame: memory the system backs with huge pages
  // and never zeroes first.
  struct Freer {
    void operator()(float* p) const;
  };
  std::unique_ptr<float[], Freer> own_level_, own_whitened_;
  float* level_;
  float* whitened_;
  std::vector<bool> done_;
};

// A peak of one frame near `expected_hz`: its frequency from the parabola
// through the log levels of the three bins around it, and its height over
// the local median. Nothing when no bin within `half_width_hz` stands out by
// `min_db`.
struct Peak {
  double hz = 0.0;
  double db = 0.0;        // over the local median
  double level_db = 0.0;  // the peak's own level
};
bool FindPeak(const FrameSpan& span, int64_t frame, double expected_hz, double half_width_hz,
              double min_db, Peak& peak);

// Follows harmonic k of a tone from a seed (frame, frequency) forwards or
// backwards in time, frame by frame, predicting each frame's frequency from
// the last ones: the line of a pass, however fast it sweeps.
// It stops at frame `stop` (not included).
void FollowLine(const FrameSpan& span, int harmonic, int64_t seed_frame, double seed_hz,
                int direction, int64_t stop, double min_db, std::vector<TrackedPoint>& points);

// The peaks of harmonic k along a predicted curve, in the span's frames from
// `first` up to `stop` (not included; -1: to the span's end).
void TrackAlong(const FrameSpan& span, int harmonic, const std::function<double(double)>& curve_hz,
                double relative_width, double min_db, std::vector<TrackedPoint>& points,
                int64_t first = -1, int64_t stop = -1);

}  // namespace sonavel
