#include "measure/measuring_transform.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "measure/in_chunks.h"

namespace sonavel {
namespace {

using measuring_transform::BlockMedians;
using measuring_transform::kMedianBlock;

// FFTW's planner is not thread-safe; transforms of ready plans are.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

constexpr int64_t kBatchFrames = 64;  // frames transformed ahead at once
// Frames a thread takes at once: their samples, which overlap, are read in
// one span.
constexpr int kFramesTaken = 4;
constexpr int kMostThreads = 8;

template <int N>
void Windowed(const float* __restrict mix, const float* __restrict window, float* __restrict out) {
  for (int i = 0; i < N; ++i) out[i] = mix[i] * window[i];
}

// Power of interleaved complex bins, added to those of the channels before;
// written as the plain loop was, so that a build that fuses multiply-adds
// fuses it the same way.
template <int N, bool kAdd>
void Powers(const float* __restrict spectrum, float* __restrict power) {
  for (int i = 0; i < N; ++i) {
    const float re = spectrum[2 * i], im = spectrum[2 * i + 1];
    power[i] = (kAdd ? power[i] : 0.0f) + re * re + im * im;
  }
}

template <int N>
void Whitened(const float* __restrict level_db, const double* __restrict keep,
              const double* __restrict share, double low_db, double high_db,
              float* __restrict whitened_db) {
  for (int i = 0; i < N; ++i) {
    const double floor_db = low_db * keep[i] + high_db * share[i];
    whitened_db[i] = std::max(0.0f, static_cast<float>(level_db[i] - floor_db));
  }
}

// The block median's network: Batcher's odd-even merge sort of a block,
// less the exchanges that cannot move a level into the middle place (they
// only order the places beside it).
struct Exchange {
  int low, high;  // places; afterwards `low` holds the smaller level
};

static_assert((kMedianBlock & (kMedianBlock - 1)) == 0, "the merge sort sorts powers of two");

template <typename Visit>
constexpr void OddEvenMergeSort(Visit visit) {
  for (int p = 1; p < kMedianBlock; p *= 2)
    for (int k = p; k >= 1; k /= 2)
      for (int j = k % p; j + k < kMedianBlock; j += 2 * k)
        for (int i = 0; i < k && i + j + k < kMedianBlock; ++i)
          if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) visit(i + j, i + j + k);
}

constexpr int kSortExchanges = [] {
  int n = 0;
  OddEvenMergeSort([&](int, int) { ++n; });
  return n;
}();

struct Network {
  std::array<Exchange, kSortExchanges> exchanges{};
  int count = 0;
};

constexpr Network kToMiddle = [] {
  std::array<Exchange, kSortExchanges> all{};
  int n = 0;
  OddEvenMergeSort([&](int low, int high) { all[n++] = {low, high}; });
  // From the last exchange back: the places whose level still reaches the middle.
  std::array<bool, kMedianBlock> reaches{};
  reaches[kMedianBlock / 2] = true;
  std::array<bool, kSortExchanges> kept{};
  for (int e = n - 1; e >= 0; --e)
    if (reaches[all[e].low] || reaches[all[e].high])
      kept[e] = reaches[all[e].low] = reaches[all[e].high] = true;
  Network middle;
  for (int e = 0; e < n; ++e)
    if (kept[e]) middle.exchanges[middle.count++] = all[e];
  return middle;
}();

// Unrolled, so that every exchange's places are constants.
template <int E>
inline void Exchanged(BlockMedians::Row* rows) {
  BlockMedians::Row& x = rows[kToMiddle.exchanges[E].low];
  BlockMedians::Row& y = rows[kToMiddle.exchanges[E].high];
  BlockMedians::Row low, high;
  for (int l = 0; l < BlockMedians::kLanes; ++l) low.lane[l] = std::min(x.lane[l], y.lane[l]);
  for (int l = 0; l < BlockMedians::kLanes; ++l) high.lane[l] = std::max(x.lane[l], y.lane[l]);
  x = low;
  y = high;
}

template <int... E>
void ToMiddle(BlockMedians::Row* rows, std::integer_sequence<int, E...>) {
  (Exchanged<E>(rows), ...);
}

}  // namespace

namespace measuring_transform {

BlockMedians::BlockMedians(int bins)
    : bins_(std::max(0, bins)), medians_(std::max(1, (bins_ + kMedianBlock - 1) / kMedianBlock)) {
  const int groups = (Blocks() + kLanes - 1) / kLanes;
  // The lanes past the last block stay 0.
  rows_.assign(static_cast<size_t>(groups) * kMedianBlock, Row{});
}

const float* BlockMedians::Find(const float* level_db) {
  if (bins_ == 0) {  // as the median of nothing, the first of it
    medians_[0] = 0.0f;
    return medians_.data();
  }
  const int blocks = Blocks();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Each block into a lane: rows of a place in kLanes blocks side by side.
  const int full = bins_ / kMedianBlock;
  for (int group = 0; group * kLanes < full; ++group) {
    Row* rows = &rows_[static_cast<size_t>(group) * kMedianBlock];
    const float* level = level_db + group * kLanes * kMedianBlock;
    const int lanes = std::min(kLanes, full - group * kLanes);
    if (lanes == kLanes) {
      for (int i = 0; i < kMedianBlock; ++i)
        for (int l = 0; l < kLanes; ++l) rows[i].lane[l] = level[l * kMedianBlock + i];
    } else {
      for (int i = 0; i < kMedianBlock; ++i)
        for (int l = 0; l < lanes; ++l) rows[i].lane[l] = level[l * kMedianBlock + i];
    }
  }
  if (full < blocks) {
    const int k = full;
    Row* rows = &rows_[static_cast<size_t>(k / kLanes) * kMedianBlock];
    const int lane = k % kLanes;
    const float* level = level_db + k * kMedianBlock;
    const int n = bins_ - k * kMedianBlock;
    for (int i = 0; i < n; ++i) rows[i].lane[lane] = level[i];
    // Filled out below and above so that its own middle place, n / 2, falls
    // on the full block's.
    const int below = n + kMedianBlock / 2 - n / 2;
    for (int i = n; i < below; ++i) rows[i].lane[lane] = -kInf;
    for (int i = below; i < kMedianBlock; ++i) rows[i].lane[lane] = kInf;
  }
  for (size_t group = 0; group < rows_.size(); group += kMedianBlock)
    ToMiddle(&rows_[group], std::make_integer_sequence<int, kToMiddle.count>());
  for (int k = 0; k < blocks; ++k)
    medians_[k] =
        rows_[static_cast<size_t>(k / kLanes) * kMedianBlock + kMedianBlock / 2].lane[k % kLanes];
  return medians_.data();
}

}  // namespace measuring_transform

struct MeasuringTransform::Workspace {
  Workspace(int length, int size, int hop, int channels, int bins)
      : span_length((kFramesTaken - 1) * hop + length),
        samples(static_cast<size_t>(channels) * span_length),
        power(static_cast<size_t>(bins)),
        medians(bins) {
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

  int span_length;                    // samples of kFramesTaken frames of a channel
  std::vector<float> samples, power;  // the channels' spans, one after the other
  BlockMedians medians;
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
  floor_runs_.clear();
  floor_keep_.resize(bin_count_);
  floor_share_.resize(bin_count_);
  for (int b = 0; b < bin_count_; ++b) {
    const double at = (b - (kMedianBlock - 1) / 2.0) / kMedianBlock;
    const int k = std::clamp(static_cast<int>(std::floor(at)), 0, blocks - 1);
    const int next = std::min(k + 1, blocks - 1);
    const double share = std::clamp(at - k, 0.0, 1.0);
    floor_keep_[b] = 1 - share;
    floor_share_[b] = share;
    if (floor_runs_.empty() || floor_runs_.back().block != k)
      floor_runs_.push_back({b, b + 1, k, next});
    else
      floor_runs_.back().end = b + 1;
  }
  work_ = std::make_unique<Workspace>(length_, size_, hop_, samples_.Channels(), bin_count_);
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

void MeasuringTransform::Compute(Workspace& work, int64_t first, int count, float* level_db,
                                 float* whitened_db) const {
  const int channels = samples_.Channels();
  const int64_t span = static_cast<int64_t>(count - 1) * hop_ + length_;
  for (int channel = 0; channel < channels; ++channel)
    samples_.ReadChannel(channel, first * hop_, span, &work.samples[channel * work.span_length]);
  for (int i = 0; i < count; ++i)
    ComputeRead(work, i * hop_, level_db + i * bin_count_, whitened_db + i * bin_count_);
}

void MeasuringTransform::ComputeRead(Workspace& work, int start, float* level_db,
                                     float* whitened_db) const {
  // Each channel's power, then their mean: a tone the two microphones hear
  // in opposite phase stays, where the sum of their samples would lose it.
  const int channels = samples_.Channels();
  float* power = work.power.data();
  for (int channel = 0; channel < channels; ++channel) {
    const float* mix = &work.samples[channel * work.span_length + start];
    // The window's middle at the transform's origin: a zero-phase frame. Its
    // second half starts the input, its first half ends it; the padding
    // between stays zero.
    const int half = length_ / 2;
    const float* window = window_.data();
    float* input = work.input;
    float* tail = input + size_ - half;
    InChunks(0, half, [&](int n, auto chunk) {
      Windowed<decltype(chunk)::value>(mix + half + n, window + half + n, input + n);
    });
    InChunks(0, half, [&](int n, auto chunk) {
      Windowed<decltype(chunk)::value>(mix + n, window + n, tail + n);
    });
    fftwf_execute(work.plan);
    const float* spectrum = work.output[first_bin_];
    if (channel == 0)
      InChunks(0, bin_count_, [&](int b, auto chunk) {
        Powers<decltype(chunk)::value, false>(spectrum + 2 * b, power + b);
      });
    else
      InChunks(0, bin_count_, [&](int b, auto chunk) {
        Powers<decltype(chunk)::value, true>(spectrum + 2 * b, power + b);
      });
  }
  const float share = 1.0f / static_cast<float>(channels);
  for (int b = 0; b < bin_count_; ++b) level_db[b] = 10.0f * std::log10(power[b] * share + 1e-30f);
  // Whitening: the level over the median of its neighbourhood, so that a
  // line stands out by the same measure over a sloping noise floor.
  const float* medians = work.medians.Find(level_db);
  const double* keep = floor_keep_.data();
  const double* next_share = floor_share_.data();
  for (const FloorRun& run : floor_runs_) {
    const double low_db = medians[run.block], high_db = medians[run.next];
    InChunks(run.first, run.end, [&](int b, auto chunk) {
      Whitened<decltype(chunk)::value>(level_db + b, keep + b, next_share + b, low_db, high_db,
                                       whitened_db + b);
    });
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
  Compute(*work_, frame, 1, level_db, whitened_db);
}

void MeasuringTransform::Launch(Batch& batch, int64_t first) {
  while (static_cast<int>(helpers_.size()) < threads_) {
    helper_work_.push_back(
        std::make_unique<Workspace>(length_, size_, hop_, samples_.Channels(), bin_count_));
    helpers_.emplace_back(&MeasuringTransform::Help, this, static_cast<int>(helpers_.size()));
  }
  batch.first = first;
  batch.count = std::min(kBatchFrames, frame_count_ - first);
  batch.level.resize(static_cast<size_t>(kBatchFrames) * bin_count_);
  batch.white.resize(batch.level.size());
  batch.taken = 0;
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
  // The caller transforms frames of the batch too rather than wait idle.
  Batch& batch = *round_batch_;
  std::exception_ptr failed;
  try {
    TakeFrames(batch, *work_);
  } catch (...) {
    failed = std::current_exception();
  }
  std::unique_lock<std::mutex> hold(lock_);
  finished_.wait(hold, [&] { return busy_ == 0; });
  in_flight_ = false;
  if (failed && !failure_) failure_ = failed;
  if (failure_) {
    batch.count = 0;  // nothing of it is to be read
    std::rethrow_exception(failure_);
  }
}

void MeasuringTransform::TakeFrames(Batch& batch, Workspace& work) const {
  // A few frames at a time, taken by whichever thread is free: a thread
  // the system holds back leaves the rest of the batch to the others.
  for (int64_t i; (i = batch.taken.fetch_add(kFramesTaken)) < batch.count;)
    Compute(work, batch.first + i,
            static_cast<int>(std::min<int64_t>(kFramesTaken, batch.count - i)),
            &batch.level[i * bin_count_], &batch.white[i * bin_count_]);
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
    std::exception_ptr failed;
    try {
      TakeFrames(*batch, *helper_work_[helper]);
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
