#pragma once

#include <optional>
#include <vector>

#include "measure/measuring_transform.h"
#include "state/recording_samples.h"

namespace sonavel {

// A line found near a point of the picture: its frequency at the moment
// asked for, how sure that frequency is (one standard deviation) and how far
// its peak there stands out from the noise.
struct SnappedLine {
  double hz = 0.0;
  double sigma_hz = 0.0;
  double above_noise_db = 0.0;
  int frames = 0;  // the peaks along the line that gave the frequency
};

// Finds the line nearest a frequency at a moment of the recording, on the
// full-precision samples: a Gaussian window of about 40 ms, whose peak is a
// parabola in log level, so three bins give a peak's frequency to a small part
// of a bin whatever the picture's FFT size. The line is followed for
// kSpanSeconds each way and a straight line fitted through its peaks: its
// value at the moment is the frequency, and the peaks' scatter about it says
// how sure that is.
class LineSnapper {
 public:
  explicit LineSnapper(const RecordingSamples& recording);

  // The line nearest `hz` within ±half_width_hz at `time_s` (the middle of
  // the window) whose peak stands out from the noise by at least
  // kMinAboveNoiseDb (noise alone gets that far in one bin of 65000); nothing
  // when no peak does.
  std::optional<SnappedLine> Snap(double time_s, double hz, double half_width_hz);

  static constexpr double kMinAboveNoiseDb = 12.0;
  static constexpr double kSpanSeconds = 0.1;

 private:
  struct Peak {
    double hz;
    double sigma_hz;  // from the noise on its three levels
    double above_noise_db;
  };
  // The peak of frame `frame` nearest `hz` within ±half_width_hz.
  std::optional<Peak> PeakNear(int64_t frame, double hz, double half_width_hz);

  MeasuringTransform transform_;
  std::vector<float> level_db_, whitened_db_;
};

}  // namespace sonavel
