#pragma once

#include <cstdint>

#include "measure/flyby_measurement.h"
#include "measure/measure_samples.h"
#include "measure/measuring_transform.h"

namespace sonavel {

// The band the measurement searches: from fmin_hz (30 Hz unless set) to
// fmax_hz (0.45 of the rate, at most 16 kHz, unless set; below 0.49 of it).
struct SearchedBand {
  double low_hz = 0.0;
  double high_hz = 0.0;
};
SearchedBand SearchBand(int32_t rate, const MeasureSettings& settings);

// The whitened frames of a transform gathered into a picture, in time order.
// Frames are pooled (their maximum) so that it stays at most
// kMostPictureFrames rows, whatever the recording's length.
inline constexpr int64_t kMostPictureFrames = 3000;
class SpectrogramPicture {
 public:
  explicit SpectrogramPicture(const MeasuringTransform& transform);
  // Frame `frame` of the transform, its BinCount() whitened levels.
  void Add(int64_t frame, const float* whitened_db);
  MeasuringSpectrogram& Picture() { return picture_; }

 private:
  int64_t pool_ = 1;
  MeasuringSpectrogram picture_;
};

// The whitened spectrogram of the whole recording over the searched band,
// computed without measuring: the same one that a measurement with
// MeasureSettings::keep_spectrogram hands back. Told how far it has come;
// answering false stops it and returns an empty spectrogram.
MeasuringSpectrogram ComputeMeasuringSpectrogram(const MeasureSamples& samples,
                                                 const MeasureSettings& settings,
                                                 const MeasureProgress& progress = {});

}  // namespace sonavel
