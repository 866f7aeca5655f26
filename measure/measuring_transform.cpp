#include "measure/measuring_transform.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace sonavel {
namespace {

// FFTW's planner is not thread-safe; transforms of ready plans are.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

constexpr int kMedianBlock = 32;      // bins per block of the local median
constexpr int64_t kBatchFrames = 64;  // frames transformed ahead at once
constexpr int kMostThreads = 8;

}  // namespace

struct MeasuringTransform::Workspace {
  Workspace(int length, int size, int bins)
      : mix(length), power(static_cast<size_t>(bins)), block_medians(), scratch(kMedianBlock) {
    input = fftwf_alloc_real(size);
    output = fftwf_alloc_complex(size / 2 + 1);
    {
      std::lock_guard<std::mutex> hold(PlannerLock());
      plan = fftwf_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE);
    }
    // The padding is never written again.
    std::fill(input, input + size, 0.0f);
  }
  ~Workspace() {
    {
      std::lock_guard<std::mutex> hold(PlannerLock());
      fftwf_destroy_plan(plan);
    }
    fftwf_free(input);
    fftwf_free(output);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  std::vector<float> mix, power;
  std::vector<float> block_medians, scratch;
  float* input = nullptr;
  fftwf_complex* output = nullptr;
  fftwf_plan plan = nullptr;
};

MeasuringTransform::MeasuringTransform(const MeasureSamples& samples, double fmin_hz,
                                       double fmax_hz, double window_s, int threads)
    : samples_(samples), rate_(samples.SampleRate()) {
  Setup(fmin_hz, fmax_hz, window_s, threads);
}

MeasuringTransform::MeasuringTransform(const RecordingSamples& recording, double fmin_hz,
                                       double fmax_hz, double window_s, int threads)
    : own_samples_(std::make_unique<HeldRecording>(recording)),
      samples_(*own_samples_),
      rate_(recording.SampleRate()) {
  Setup(fmin_hz, fmax_hz, window_s, threads);
}

void MeasuringTransform::Setup(double fmin_hz, double fmax_hz, double window_s, int threads) {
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
  const int64_t frames = samples_.Frames();
  frame_count_ = frames < length_ ? 0 : (frames - length_) / hop_ + 1;
  window_.resize(length_);
  double sum = 0;
  for (int n = 0; n < length_; ++n) {
    const double x = (n - (length_ - 1) / 2.0) / sigma_;
    window_[n] = static_cast<float>(std::exp(-0.5 * x * x));
    sum += window_[n];
  }
  for (float& w : window_) w = static_cast<float>(w / sum);
  // Each bin's floor lies between the middles of the two nearest blocks.
  const int blocks = std::max(1, (bin_count_ + kMedianBlock - 1) / kMedianBlock);
  floor_block_.resize(bin_count_);
  floor_next_.resize(bin_count_);
  floor_share_.resize(bin_count_);
  for (int b = 0; b < bin_count_; ++b) {
    const double at = (b - (kMedianBlock - 1) / 2.0) / kMedianBlock;
    const int k = std::clamp(static_cast<int>(std::floor(at)), 0, blocks - 1);
    floor_block_[b] = k;
    floor_next_[b] = std::min(k + 1, blocks - 1);
    floor_share_[b] = std::clamp(at - k, 0.0, 1.0);
  }
  work_ = std::make_unique<Workspace>(length_, size_, bin_count_);
  work_->block_medians.resize(blocks);
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads_ = std::clamp(threads > 0 ? threads : cores, 1, kMostThreads);
}

MeasuringTransform::~MeasuringTransform() {
  // A batch still being transformed is let finish.
  {
    std::unique_lock<std::mutex> hold(lock_);
    finished_.wait(hold, [&] { return busy_ == 0; });
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  start_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

double MeasuringTransform::FrameTime(int64_t frame) const {
  return (double(frame) * hop_ + (length_ - 1) / 2.0) / rate_;
}

void MeasuringTransform::Compute(Workspace& work, int64_t frame, float* level_db,
                                 float* whitened_db) const {
  // Each channel's power, then their mean: a tone the two microphones hear
  // in opposite phase stays, where the sum of their samples would lose it.
  const int channels = samples_.Channels();
  float* power = work.power.data();
  for (int channel = 0; channel < channels; ++channel) {
    float* mix = work.mix.data();
    samples_.ReadChannel(channel, frame * hop_, length_, mix);
    // The window's middle at the transform's origin: a zero-phase frame. Its
    // second half starts the input, its first half ends it; the padding
    // between stays zero.
    const int half = length_ / 2;
    float* input = work.input;
    for (int n = half; n < length_; ++n) input[n - half] = mix[n] * window_[n];
    float* tail = input + size_ - half;
    for (int n = 0; n < half; ++n) tail[n] = mix[n] * window_[n];
    fftwf_execute(work.plan);
    const fftwf_complex* spectrum = work.output + first_bin_;
    for (int b = 0; b < bin_count_; ++b) {
      const float re = spectrum[b][0], im = spectrum[b][1];
      power[b] = (channel == 0 ? 0.0f : power[b]) + re * re + im * im;
    }
  }
  const float share = 1.0f / static_cast<float>(channels);
  for (int b = 0; b < bin_count_; ++b) level_db[b] = 10.0f * std::log10(power[b] * share + 1e-30f);
  // Whitening: the level over the median of its neighbourhood, so that a
  // line stands out by the same measure over a sloping noise floor.
  const int blocks = static_cast<int>(work.block_medians.size());
  for (int k = 0; k < blocks; ++k) {
    const int lo = k * kMedianBlock, hi = std::min(bin_count_, lo + kMedianBlock);
    if (hi <= lo) {  // a band of no bins: as the median of nothing, the first of it
      work.block_medians[k] = 0.0f;
      continue;
    }
    float* scratch = work.scratch.data();
    std::copy(level_db + lo, level_db + hi, scratch);
    float* middle = scratch + (hi - lo) / 2;
    std::nth_element(scratch, middle, scratch + (hi - lo));
    work.block_medians[k] = *middle;
  }
  const float* medians = work.block_medians.data();
  for (int b = 0; b < bin_count_; ++b) {
    const double share = floor_share_[b];
    const double floor_db =
        medians[floor_block_[b]] * (1 - share) + medians[floor_next_[b]] * share;
    whitened_db[b] = std::max(0.0f, static_cast<float>(level_db[b] - floor_db));
  }
}

void MeasuringTransform::Frame(int64_t frame, float* level_db, float* whitened_db) {
  const bool in_order = frame == last_asked_ + 1;
  last_asked_ = frame;
  auto holds = [&](const Batch& batch) {
    return frame >= batch.first && frame < batch.first + batch.count;
  };
  Batch* batch = &batches_[current_];
  if (threads_ > 1 && frame >= 0 && frame < frame_count_ && (in_order || holds(*batch))) {
    if (!holds(*batch)) {
      Batch& next = batches_[1 - current_];
      if (in_flight_) Wait();
      if (!holds(next)) {  // a jump: this frame's batch first
        Launch(next, frame);
        Wait();
      }
      current_ = 1 - current_;
      batch = &next;
      // The following batch while the caller reads this one.
      if (batch->first + batch->count < frame_count_)
        Launch(batches_[1 - current_], batch->first + batch->count);
    }
    const size_t at = static_cast<size_t>(frame - batch->first) * bin_count_;
    std::memcpy(level_db, &batch->level[at], sizeof(float) * bin_count_);
    std::memcpy(whitened_db, &batch->white[at], sizeof(float) * bin_count_);
    return;
  }
  Compute(*work_, frame, level_db, whitened_db);
}

void MeasuringTransform::Launch(Batch& batch, int64_t first) {
  while (static_cast<int>(helpers_.size()) < threads_) {
    helper_work_.push_back(std::make_unique<Workspace>(length_, size_, bin_count_));
    helper_work_.back()->block_medians.resize(work_->block_medians.size());
    helpers_.emplace_back(&MeasuringTransform::Help, this, static_cast<int>(helpers_.size()));
  }
  batch.first = first;
  batch.count = std::min(kBatchFrames, frame_count_ - first);
  batch.level.resize(static_cast<size_t>(kBatchFrames) * bin_count_);
  batch.white.resize(batch.level.size());
  {
    std::lock_guard<std::mutex> hold(lock_);
    round_batch_ = &batch;
    busy_ = static_cast<int>(helpers_.size());
    failure_ = nullptr;
    ++round_;
  }
  in_flight_ = true;
  start_.notify_all();
}

void MeasuringTransform::Wait() {
  std::unique_lock<std::mutex> hold(lock_);
  finished_.wait(hold, [&] { return busy_ == 0; });
  in_flight_ = false;
  if (failure_) {
    round_batch_->count = 0;  // nothing of it is to be read
    std::rethrow_exception(failure_);
  }
}

void MeasuringTransform::Help(int helper) {
  uint64_t seen = 0;
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(lock_);
      start_.wait(hold, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      seen = round_;
      batch = round_batch_;
    }
    // Frames dealt in turn: neighbours read neighbouring samples.
    std::exception_ptr failed;
    try {
      for (int64_t i = helper; i < batch->count; i += threads_)
        Compute(*helper_work_[helper], batch->first + i, &batch->level[i * bin_count_],
                &batch->white[i * bin_count_]);
    } catch (...) {
      failed = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (failed && !failure_) failure_ = failed;
      --busy_;
    }
    finished_.notify_all();
  }
}

}  // namespace sonavel
