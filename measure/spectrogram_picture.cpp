/*
 * Turns a recording into a whitened picture of limited height. ComputeMeasuringSpectrogram chooses
 * the band and runs the transform frame by frame; SpectrogramPicture::Add folds each frame into
 * its pooled row. Pool and rows are sized at construction, so the frames added must be those of
 * the same transform.
 */
#include "measure/spectrogram_picture.h"

#include <algorithm>
#include <vector>

#include "measure/measure_tuning.h"

namespace sonavel {

SearchedBand SearchBand(int32_t rate, const MeasureSettings& settings) {
  const double low = settings.fmin_hz > 0 ? settings.fmin_hz : 30.0;
  const double high = settings.fmax_hz > 0 ? std::min(settings.fmax_hz, 0.49 * rate)
                                           : std::min(0.45 * rate, 16000.0);
  return {low, high};
}

SpectrogramPicture::SpectrogramPicture(const MeasuringTransform& transform) {
  const int64_t frames = transform.FrameCount();
  const int bins = transform.BinCount();
  // Rounded up to stay within the limit: 7000 frames give a pool of 3 and 2334 rows, the last
  // holding one frame.
  pool_ = std::max<int64_t>(1, (frames + kMostPictureFrames - 1) / kMostPictureFrames);
  picture_.frames = static_cast<int>((frames + pool_ - 1) / pool_);
  picture_.bins = bins;
  // A row's time is the middle of its pooled frames: with a pool of 3, one hop after the first.
  picture_.first_time_s = transform.FrameTime(0) + (pool_ - 1) * transform.Hop() / 2;
  picture_.frame_step_s = pool_ * transform.Hop();
  picture_.first_hz = transform.BinFrequency(0);
  picture_.bin_step_hz = transform.BinHz();
  // Rows start at 0 dB and only rise, so negative whitened levels show as 0.
  picture_.level_db.assign(static_cast<size_t>(picture_.frames) * bins, 0.0f);
}

void SpectrogramPicture::Add(int64_t frame, const float* whitened_db) {
  float* row = &picture_.level_db[static_cast<size_t>(frame / pool_) * picture_.bins];
  for (int b = 0; b < picture_.bins; ++b) row[b] = std::max(row[b], whitened_db[b]);
}

MeasuringSpectrogram ComputeMeasuringSpectrogram(const MeasureSamples& samples,
                                                 const MeasureSettings& settings,
                                                 const MeasureProgress& progress) {
  const int32_t rate = samples.SampleRate();
  if (rate <= 0) return {};
  const SearchedBand band = SearchBand(rate, settings);
  // A low rate can leave no band: at 60 Hz the default top is 27 Hz, under the default bottom of
  // 30.
  if (!(band.high_hz > band.low_hz)) return {};
  MeasuringTransform transform(samples, band.low_hz, band.high_hz, kTuning.window_s);
  SpectrogramPicture picture(transform);
  std::vector<float> level(transform.BinCount()), white(transform.BinCount());
  const int64_t frames = transform.FrameCount();
  for (int64_t f = 0; f < frames; ++f) {
    if (f % 256 == 0 && progress && !progress(double(f) / double(frames))) return {};
    transform.Frame(f, level.data(), white.data());
    picture.Add(f, white.data());
  }
  if (progress) progress(1.0);
  // Picture() returns a reference; without the move the whole level table would be copied.
  return std::move(picture.Picture());
}

}  // namespace sonavel
