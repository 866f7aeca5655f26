/*
 * Keeps a recording in blocks allocated as it grows, together with an RMS level per 1024 frames.
 * Both public append methods feed one template with a converter, so samples are converted, stored
 * and measured in a single pass; the readers go through Run, which hands out stretches no longer
 * than a block. Reset must come before the first append, since it sets the channel count and block
 * size that the other methods calculate with.
 */
#include "state/recording_samples.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace sonavel {
namespace {

int16_t ToInt16(float x) {
  // NaN is unequal to itself; it would pass through the clamp, and casting it to an integer is
  // undefined.
  if (!(x == x)) return 0;
  // Floor rounds towards minus infinity, so -0.00001 gives -1, while 1.0 gives 32768 and is
  // clamped to 32767.
  const double level = std::floor(double{x} * 32768.0);
  return static_cast<int16_t>(std::clamp(level, -32768.0, 32767.0));
}

// The value of a kept float sample, for its level.
float Fraction(float x) { return std::isfinite(x) ? x : 0.0f; }

}  // namespace

// Matches aligned_alloc in Append, whose memory is released by free and not by delete.
void RecordingSamples::BlockFreer::operator()(void* block) const { std::free(block); }

void RecordingSamples::Reset(int channels, int32_t sample_rate, Precision precision) {
  channels_ = std::clamp(channels, 1, 2);
  sample_rate_ = sample_rate;
  precision_ = precision;
  frames_ = 0;
  const size_t sample_bytes = precision == Precision::Int16 ? sizeof(int16_t) : sizeof(float);
  // Two channels of 16 bits give 524288 frames a block, two of floats 262144; one channel gives
  // twice as many.
  block_frames_ = static_cast<int64_t>(kBlockBytes / (sample_bytes * channels_));
  blocks_.clear();
  blocks_.shrink_to_fit();
  levels_.clear();
  levels_.shrink_to_fit();
  level_sum_ = 0.0;
}

size_t RecordingSamples::MemoryBytes() const {
  return blocks_.size() * kBlockBytes + levels_.capacity() * sizeof(float);
}

// sample(i, c) gives frame i's sample of channel c in the recording's precision.
template <typename Sample, typename Source>
void RecordingSamples::Append(int64_t count, Source sample) {
  if (!keeps_samples_) {
    frames_ += count;
    return;
  }
  int64_t done = 0;
  while (done < count) {
    const int64_t offset = frames_ % block_frames_;
    if (offset == 0) {
      void* block = std::aligned_alloc(kBlockBytes, kBlockBytes);
      if (block == nullptr) throw std::bad_alloc();
      ::madvise(block, kBlockBytes, MADV_HUGEPAGE);
      blocks_.emplace_back(block);
    }
    // Up to the end of the block and of the level entry being filled.
    const int64_t level_offset = frames_ % kLevelFrames;
    // From frame 1000 on, 3000 frames are cut into pieces of 24, 1024, 1024 and 928, so that each
    // piece touches one block and one level entry.
    const int64_t n = std::min({count - done, block_frames_ - offset, kLevelFrames - level_offset});
    Sample* base = BlockSamples<Sample>(blocks_.size() - 1) + offset;
    double squares = 0.0;
    if constexpr (std::is_same_v<Sample, int16_t>) {
      // Each square, q^2 / 2^30, is exact in a double, and so is every
      // partial sum of up to 2 * kLevelFrames of them (below 2^41 units of
      // 2^-30): summed as integers, the same number comes out in any order,
      // and the loop needs no chain of floating-point additions.
      int64_t units = 0;
      for (int c = 0; c < channels_; ++c) {
        Sample* out = base + c * block_frames_;
        for (int64_t i = 0; i < n; ++i) {
          const int16_t v = sample(done + i, c);
          out[i] = v;
          // The largest square, that of -32768, is 2^30 and fits an int32_t.
          units += int32_t{v} * v;
        }
      }
      squares = static_cast<double>(units) * 0x1p-30;
    } else {
      for (int c = 0; c < channels_; ++c) {
        Sample* out = base + c * block_frames_;
        for (int64_t i = 0; i < n; ++i) {
          const Sample v = sample(done + i, c);
          out[i] = v;
          // NaN and infinity are stored as they came but count as 0 here, since one of them would
          // spoil the sum for the rest of the entry.
          const float x = Fraction(v);
          squares += double{x} * x;
        }
      }
    }
    if (level_offset == 0) {
      levels_.push_back(0.0f);
      level_sum_ = 0.0;
    }
    level_sum_ += squares / channels_;
    // Rewritten after each piece from the frames the entry has so far, so a partly filled last
    // entry needs no closing step.
    levels_.back() = static_cast<float>(std::sqrt(level_sum_ / double(level_offset + n)));
    frames_ += n;
    done += n;
  }
}

// In a float recording -16384 becomes -0.5; the division by a power of two is exact, as a float
// holds 24 significant bits.
void RecordingSamples::AppendInt16(const int16_t* interleaved, int64_t count) {
  const int channels = channels_;
  if (precision_ == Precision::Int16)
    Append<int16_t>(count, [=](int64_t i, int c) { return interleaved[i * channels + c]; });
  else
    Append<float>(count,
                  [=](int64_t i, int c) { return interleaved[i * channels + c] / 32768.0f; });
}

void RecordingSamples::AppendFloat(const float* interleaved, int64_t count) {
  const int channels = channels_;
  if (precision_ == Precision::Int16)
    Append<int16_t>(count,
                    [=](int64_t i, int c) { return ToInt16(interleaved[i * channels + c]); });
  else
    Append<float>(count, [=](int64_t i, int c) { return interleaved[i * channels + c]; });
}

void RecordingSamples::Truncate(int64_t frames) {
  if (frames < 0 || frames >= frames_) return;
  frames_ = frames;
  // Rounded up: with 524288 frames a block, 524288 frames keep one block and 524289 keep two. The
  // blocks dropped are freed by their deleter.
  blocks_.resize(static_cast<size_t>((frames + block_frames_ - 1) / block_frames_));
  // The last level keeps the padding it saw: a level is only a picture.
  levels_.resize(static_cast<size_t>((frames + kLevelFrames - 1) / kLevelFrames));
  level_sum_ = 0.0;
}

template <typename Sample>
std::span<const Sample> RecordingSamples::Run(int channel, int64_t first, int64_t count) const {
  if (!keeps_samples_ || channel < 0 || channel >= channels_ || first < 0 || first >= frames_ ||
      count <= 0)
    return {};
  const int64_t offset = first % block_frames_;
  const int64_t n = std::min({count, frames_ - first, block_frames_ - offset});
  const Sample* block = BlockSamples<Sample>(static_cast<size_t>(first / block_frames_));
  // With 524288 frames a block, frame 524290 of channel 1 lies in block 1, at position 524288 + 2.
  return {block + channel * block_frames_ + offset, static_cast<size_t>(n)};
}

std::span<const int16_t> RecordingSamples::Int16Run(int channel, int64_t first,
                                                    int64_t count) const {
  if (precision_ != Precision::Int16) return {};
  return Run<int16_t>(channel, first, count);
}

std::span<const float> RecordingSamples::FloatRun(int channel, int64_t first, int64_t count) const {
  if (precision_ != Precision::Float) return {};
  return Run<float>(channel, first, count);
}

void RecordingSamples::Read(int channel, int64_t first, int64_t count, float* out) const {
  int64_t done = 0;
  while (done < count) {
    const int64_t at = first + done;
    size_t n = 0;
    if (precision_ == Precision::Int16) {
      const std::span<const int16_t> run = Int16Run(channel, at, count - done);
      for (size_t i = 0; i < run.size(); ++i) out[done + i] = run[i] / 32768.0f;
      n = run.size();
    } else {
      const std::span<const float> run = FloatRun(channel, at, count - done);
      std::copy(run.begin(), run.end(), out + done);
      n = run.size();
    }
    if (n == 0) {  // before the start or past the end
      // One zero and one frame at a time, so a negative start walks up to frame 0 and the real
      // samples follow from there.
      out[done++] = 0.0f;
      continue;
    }
    done += static_cast<int64_t>(n);
  }
}

}  // namespace sonavel
