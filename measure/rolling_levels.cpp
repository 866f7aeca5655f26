#include "measure/rolling_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "measure/measure_samples.h"
#include "measure/measure_tuning.h"
#include "measure/measuring_transform.h"
#include "measure/spectrogram_picture.h"

namespace sonavel {
namespace {

constexpr double kPeakSeconds = 0.1;
constexpr int kPeakPieces = 10;  // the peak's tenth of a second, in pieces

}  // namespace

// The stream as the transform's source: its end is not known, so every frame
// of it may be asked for, and only the last window's length of each kept
// channel is held, which is what the newest frame covers.
class RollingLevels::RecentSound : public MeasureSamples {
 public:
  RecentSound(int32_t rate, int channels) : rate_(rate), channels_(channels) {}
  int32_t SampleRate() const override { return rate_; }
  int64_t Frames() const override { return std::numeric_limits<int64_t>::max() / 4; }
  int Channels() const override { return channels_; }
  void ReadChannel(int channel, int64_t first, int64_t count, float* out) const override {
    const std::vector<float>& ring = rings_[channel];
    const auto size = static_cast<int64_t>(ring.size());
    for (int64_t i = 0; i < count; ++i) {
      const int64_t at = first + i;
      out[i] =
          at >= heard_ - size && at < heard_ ? ring[static_cast<std::size_t>(at % size)] : 0.0f;
    }
  }

  void Hold(int64_t frames) {
    for (int c = 0; c < channels_; ++c) rings_[c].assign(static_cast<std::size_t>(frames), 0.0f);
  }
  // Interleaved frames of `stride` channels.
  void Put(const int16_t* interleaved, int stride, int64_t frames) {
    const auto size = static_cast<int64_t>(rings_[0].size());
    for (int c = 0; c < channels_; ++c) {
      float* ring = rings_[c].data();
      for (int64_t i = 0; i < frames; ++i)  // as a recording reads its 16-bit samples
        ring[(heard_ + i) % size] = interleaved[i * stride + c] / 32768.0f;
    }
    heard_ += frames;
  }
  std::size_t MemoryBytes() const {
    return (rings_[0].capacity() + rings_[1].capacity()) * sizeof(float);
  }

 private:
  int32_t rate_;
  int channels_;
  int64_t heard_ = 0;
  std::vector<float> rings_[2];
};

RollingLevels::RollingLevels(int32_t rate, int channels, const MeasureSettings& settings,
                             double keep_s)
    : stride_(std::max(1, channels)),
      sound_(std::make_unique<RecentSound>(rate, std::min(stride_, 2))) {
  // The band and window ComputeMeasuringSpectrogram takes for these settings.
  const SearchedBand band = SearchBand(rate, settings);
  // One thread: a frame is asked for only once its sound has come.
  transform_ =
      std::make_unique<MeasuringTransform>(*sound_, band.low_hz, band.high_hz, kTuning.window_s, 1);
  hop_ = static_cast<int>(std::lround(transform_->Hop() * rate));
  length_ = static_cast<int>(std::lround(transform_->WindowSeconds() * rate));
  // No band, no picture: ComputeMeasuringSpectrogram makes none either.
  bins_ = band.high_hz > band.low_hz ? transform_->BinCount() : 0;
  first_hz_ = transform_->BinFrequency(0);
  bin_step_hz_ = transform_->BinHz();
  frame_step_s_ = transform_->Hop();
  sound_->Hold(length_);
  most_frames_ = std::max(1, static_cast<int>(std::floor(keep_s * rate / hop_ + 1e-9)));
  level_.resize(static_cast<std::size_t>(bins_));
  white_.resize(static_cast<std::size_t>(bins_));
  rows_.resize(static_cast<std::size_t>(most_frames_) * bins_);
  piece_frames_ = std::max(1, static_cast<int>(std::lround(kPeakSeconds * rate / kPeakPieces)));
  piece_peaks_.assign(kPeakPieces, 0);
}

RollingLevels::~RollingLevels() = default;

void RollingLevels::Append(const int16_t* interleaved, int frames) {
  const int kept = sound_->Channels();
  int done = 0;
  while (done < frames) {
    // Up to the end of the next frame or of the peak's piece, whichever comes first.
    const int64_t to_frame = next_frame_ * hop_ + length_ - heard_;
    const int run = static_cast<int>(
        std::min<int64_t>({frames - done, to_frame, piece_frames_ - piece_heard_}));
    const int16_t* block = interleaved + static_cast<std::ptrdiff_t>(done) * stride_;
    sound_->Put(block, stride_, run);
    for (int i = 0; i < run * stride_; i += stride_)
      for (int c = 0; c < kept; ++c)
        piece_peak_ = std::max(piece_peak_, std::abs(int{block[i + c]}));
    heard_ += run;
    done += run;
    piece_heard_ += run;
    if (piece_heard_ == piece_frames_) {
      piece_peaks_[next_piece_] = piece_peak_;
      next_piece_ = (next_piece_ + 1) % piece_peaks_.size();
      piece_heard_ = 0;
      piece_peak_ = 0;
    }
    if (run == to_frame) AddFrame();
  }
  const int peak =
      std::max(piece_peak_, *std::max_element(piece_peaks_.begin(), piece_peaks_.end()));
  peak_published_.store(peak, std::memory_order_relaxed);
  heard_published_.store(heard_, std::memory_order_release);
}

void RollingLevels::AddFrame() {
  const int64_t frame = next_frame_++;
  if (bins_ == 0) return;
  // Computed outside the lock, so that a snapshot waits only for the copy.
  transform_->Frame(frame, level_.data(), white_.data());
  std::lock_guard hold(mutex_);
  std::memcpy(&rows_[static_cast<std::size_t>(frame % most_frames_) * bins_], white_.data(),
              sizeof(float) * bins_);
  frames_done_ = frame + 1;
}

void RollingLevels::Snapshot(MeasuringSpectrogram& out) const {
  std::lock_guard hold(mutex_);
  const int64_t held = std::min<int64_t>(frames_done_, most_frames_);
  const int64_t first = frames_done_ - held;
  out.frames = static_cast<int>(held);
  out.bins = bins_;
  out.first_time_s = transform_->FrameTime(first);
  out.frame_step_s = frame_step_s_;
  out.first_hz = first_hz_;
  out.bin_step_hz = bin_step_hz_;
  out.level_db.resize(static_cast<std::size_t>(held) * bins_);
  // The oldest rows from the first's place in the ring on, then the newest from its start.
  const std::size_t start = static_cast<std::size_t>(first % most_frames_) * bins_;
  const std::size_t first_run = std::min(out.level_db.size(), rows_.size() - start);
  std::copy_n(rows_.begin() + static_cast<std::ptrdiff_t>(start), first_run, out.level_db.begin());
  std::copy_n(rows_.begin(), out.level_db.size() - first_run,
              out.level_db.begin() + static_cast<std::ptrdiff_t>(first_run));
}

double RollingLevels::PeakDbfs() const {
  const int peak = peak_published_.load(std::memory_order_relaxed);
  if (peak == 0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(peak / 32768.0);
}

std::size_t RollingLevels::MemoryBytes() const {
  std::lock_guard hold(mutex_);
  return rows_.capacity() * sizeof(float) + sound_->MemoryBytes();
}

}  // namespace sonavel
