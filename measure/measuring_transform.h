#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "state/recording_samples.h"

namespace sonavel {

// The short-time transform the measurement works on: a Gaussian window of
// about 40 ms, zero-padded twice, every 10 ms at most, of the mean of the
// kept channels. A Gaussian window makes a steady tone's peak a parabola in
// log magnitude, so that three bins give its frequency exactly.
class MeasuringTransform {
 public:
  // `window_s`: the window's length at least; a longer one resolves the
  // close harmonics of a low tone.
  MeasuringTransform(const RecordingSamples& recording, double fmin_hz, double fmax_hz,
                     double window_s = 0.04);
  ~MeasuringTransform();
  MeasuringTransform(const MeasuringTransform&) = delete;
  MeasuringTransform& operator=(const MeasuringTransform&) = delete;

  int64_t FrameCount() const { return frame_count_; }
  double FrameTime(int64_t frame) const;  // the middle of the frame, in seconds
  double Hop() const { return double(hop_) / rate_; }
  double WindowSigmaSeconds() const { return sigma_ / rate_; }
  double WindowSeconds() const { return double(length_) / rate_; }
  double BinHz() const { return bin_hz_; }
  int FirstBin() const { return first_bin_; }
  int BinCount() const { return bin_count_; }  // bins of the band, from FirstBin()
  double BinFrequency(double bin) const { return (first_bin_ + bin) * bin_hz_; }

  // One frame of the band: the level in dB, and the level above the local
  // median along frequency (whitened, 0 and up).
  void Frame(int64_t frame, float* level_db, float* whitened_db);

 private:
  const RecordingSamples& recording_;
  int32_t rate_;
  int length_, size_, hop_;
  double sigma_;
  double bin_hz_;
  int first_bin_, bin_count_;
  int64_t frame_count_;
  std::vector<float> window_;
  std::vector<float> samples_, mix_;
  float* input_ = nullptr;
  void* output_ = nullptr;  // fftwf_complex[size_ / 2 + 1]
  void* plan_ = nullptr;
  std::vector<float> block_medians_, scratch_;
};

}  // namespace sonavel
