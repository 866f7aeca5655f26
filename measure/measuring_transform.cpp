#include "measure/measuring_transform.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace sonavel {
namespace {

// FFTW's planner is not thread-safe; transforms of ready plans are.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

constexpr int kMedianBlock = 32;  // bins per block of the local median

}  // namespace

MeasuringTransform::MeasuringTransform(const RecordingSamples& recording, double fmin_hz,
                                       double fmax_hz, double window_s)
    : recording_(recording), rate_(recording.SampleRate()) {
  if (rate_ <= 0) throw std::invalid_argument("no sample rate");
  length_ = 256;
  while (length_ < window_s * rate_) length_ *= 2;
  size_ = 2 * length_;
  hop_ = std::max(1, std::min(static_cast<int>(std::lround(0.01 * rate_)), length_ / 2));
  sigma_ = length_ / 6.0;
  bin_hz_ = double(rate_) / size_;
  first_bin_ = std::max(1, static_cast<int>(std::ceil(fmin_hz / bin_hz_)));
  const int last = std::min(size_ / 2 - 2, static_cast<int>(std::floor(fmax_hz / bin_hz_)));
  bin_count_ = std::max(0, last - first_bin_ + 1);
  const int64_t frames = recording.Frames();
  frame_count_ = frames < length_ ? 0 : (frames - length_) / hop_ + 1;
  window_.resize(length_);
  double sum = 0;
  for (int n = 0; n < length_; ++n) {
    const double x = (n - (length_ - 1) / 2.0) / sigma_;
    window_[n] = static_cast<float>(std::exp(-0.5 * x * x));
    sum += window_[n];
  }
  for (float& w : window_) w = static_cast<float>(w / sum);
  samples_.resize(length_);
  mix_.resize(length_);
  input_ = fftwf_alloc_real(size_);
  output_ = fftwf_alloc_complex(size_ / 2 + 1);
  {
    std::lock_guard<std::mutex> hold(PlannerLock());
    plan_ = fftwf_plan_dft_r2c_1d(size_, input_, static_cast<fftwf_complex*>(output_),
                                  FFTW_ESTIMATE);
  }
  std::fill(input_, input_ + size_, 0.0f);
}

MeasuringTransform::~MeasuringTransform() {
  {
    std::lock_guard<std::mutex> hold(PlannerLock());
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
  }
  fftwf_free(input_);
  fftwf_free(output_);
}

double MeasuringTransform::FrameTime(int64_t frame) const {
  return (double(frame) * hop_ + (length_ - 1) / 2.0) / rate_;
}

void MeasuringTransform::Frame(int64_t frame, float* level_db, float* whitened_db) {
  const int64_t first = frame * hop_;
  const int channels = recording_.Channels();
  recording_.Read(0, first, length_, mix_.data());
  for (int c = 1; c < channels; ++c) {
    recording_.Read(c, first, length_, samples_.data());
    for (int n = 0; n < length_; ++n) mix_[n] = 0.5f * (mix_[n] + samples_[n]);
  }
  // The window's middle at the transform's origin: a zero-phase frame.
  const int half = length_ / 2;
  for (int n = 0; n < length_; ++n) {
    const int at = (n - half + size_) % size_;
    input_[at] = mix_[n] * window_[n];
  }
  fftwf_execute(static_cast<fftwf_plan>(plan_));
  const auto* spectrum = static_cast<const fftwf_complex*>(output_);
  for (int b = 0; b < bin_count_; ++b) {
    const float re = spectrum[first_bin_ + b][0], im = spectrum[first_bin_ + b][1];
    level_db[b] = 10.0f * std::log10(re * re + im * im + 1e-30f);
  }
  // Whitening: the level over the median of its neighbourhood, so that a
  // line stands out by the same measure over a sloping noise floor.
  const int blocks = std::max(1, (bin_count_ + kMedianBlock - 1) / kMedianBlock);
  block_medians_.resize(blocks);
  for (int k = 0; k < blocks; ++k) {
    const int lo = k * kMedianBlock, hi = std::min(bin_count_, lo + kMedianBlock);
    scratch_.assign(level_db + lo, level_db + hi);
    auto middle = scratch_.begin() + scratch_.size() / 2;
    std::nth_element(scratch_.begin(), middle, scratch_.end());
    block_medians_[k] = *middle;
  }
  for (int b = 0; b < bin_count_; ++b) {
    // Between the middles of the two nearest blocks.
    const double at = (b - (kMedianBlock - 1) / 2.0) / kMedianBlock;
    const int k = std::clamp(static_cast<int>(std::floor(at)), 0, blocks - 1);
    const int next = std::min(k + 1, blocks - 1);
    const double frac = std::clamp(at - k, 0.0, 1.0);
    const double floor_db = block_medians_[k] * (1 - frac) + block_medians_[next] * frac;
    whitened_db[b] = std::max(0.0f, static_cast<float>(level_db[b] - floor_db));
  }
}

}  // namespace sonavel
