#pragma once

#include <optional>
#include <vector>

#include "measure/measuring_transform.h"
#include "state/recording_samples.h"

namespace sonavel {

// A line found near a point of the picture: the frequency of its peak, how
// sure that frequency is (one standard deviation, from the peak's height over
// the noise) and that height.
struct SnappedLine {
  double hz = 0.0;
  double sigma_hz = 0.0;
  double above_noise_db = 0.0;
};

// Finds the peak of the line nearest a frequency at a moment of the recording,
// on the full-precision samples: a Gaussian window of about 40 ms, whose peak
// is a parabola in log level, so three bins give the frequency to a small part
// of a bin whatever the picture's FFT size.
class LineSnapper {
 public:
  explicit LineSnapper(const RecordingSamples& recording);

  // The line nearest `hz` within ±half_width_hz at `time_s` (the middle of
  // the window) whose peak stands out from the noise by at least
  // kMinAboveNoiseDb (noise alone gets that far in one bin of 65000); nothing
  // when no peak does.
  std::optional<SnappedLine> Snap(double time_s, double hz, double half_width_hz);

  static constexpr double kMinAboveNoiseDb = 12.0;

 private:
  MeasuringTransform transform_;
  std::vector<float> level_db_, whitened_db_;
};

}  // namespace sonavel
