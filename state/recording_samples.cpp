#include "state/recording_samples.h"

#include <algorithm>
#include <cmath>

namespace sonavel {
namespace {

int16_t ToInt16(float x) {
  if (!(x == x)) return 0;
  const double level = std::floor(double{x} * 32768.0);
  return static_cast<int16_t>(std::clamp(level, -32768.0, 32767.0));
}

}  // namespace

void RecordingSamples::Reset(int channels, int32_t sample_rate, Precision precision) {
  channels_ = std::clamp(channels, 1, 2);
  sample_rate_ = sample_rate;
  precision_ = precision;
  frames_ = 0;
  int16_blocks_.clear();
  float_blocks_.clear();
  levels_.clear();
  level_sum_ = 0.0;
}

size_t RecordingSamples::MemoryBytes() const {
  const size_t per_block = static_cast<size_t>(kBlockFrames) * channels_;
  return int16_blocks_.size() * per_block * sizeof(int16_t) +
         float_blocks_.size() * per_block * sizeof(float) + levels_.capacity() * sizeof(float);
}

template <typename Sample>
Sample* RecordingSamples::Slot(std::vector<std::unique_ptr<Sample[]>>& blocks, int channel,
                               int64_t frame) {
  const auto block = static_cast<size_t>(frame / kBlockFrames);
  if (block == blocks.size())
    blocks.push_back(std::make_unique_for_overwrite<Sample[]>(kBlockFrames * channels_));
  return &blocks[block][channel * kBlockFrames + frame % kBlockFrames];
}

void RecordingSamples::AddLevel(double sum_of_squares) {
  level_sum_ += sum_of_squares / channels_;
  const int64_t in_block = (frames_ - 1) % kLevelFrames + 1;
  if (in_block == 1) levels_.push_back(0.0f);
  levels_.back() = static_cast<float>(std::sqrt(level_sum_ / double(in_block)));
  if (in_block == kLevelFrames) level_sum_ = 0.0;
}

void RecordingSamples::AppendInt16(const int16_t* interleaved, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    double squares = 0.0;
    for (int c = 0; c < channels_; ++c) {
      const int16_t q = interleaved[i * channels_ + c];
      const float x = q / 32768.0f;
      if (precision_ == Precision::Int16)
        *Slot(int16_blocks_, c, frames_) = q;
      else
        *Slot(float_blocks_, c, frames_) = x;
      squares += double{x} * x;
    }
    ++frames_;
    AddLevel(squares);
  }
}

void RecordingSamples::AppendFloat(const float* interleaved, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    double squares = 0.0;
    for (int c = 0; c < channels_; ++c) {
      float x = interleaved[i * channels_ + c];
      if (precision_ == Precision::Int16) {
        const int16_t q = ToInt16(x);
        *Slot(int16_blocks_, c, frames_) = q;
        x = q / 32768.0f;
      } else {
        *Slot(float_blocks_, c, frames_) = x;
        if (!std::isfinite(x)) x = 0.0f;
      }
      squares += double{x} * x;
    }
    ++frames_;
    AddLevel(squares);
  }
}

void RecordingSamples::Truncate(int64_t frames) {
  if (frames < 0 || frames >= frames_) return;
  frames_ = frames;
  const auto blocks = static_cast<size_t>((frames + kBlockFrames - 1) / kBlockFrames);
  if (int16_blocks_.size() > blocks) int16_blocks_.resize(blocks);
  if (float_blocks_.size() > blocks) float_blocks_.resize(blocks);
  // The last level keeps the padding it saw: a level is only a picture.
  levels_.resize(static_cast<size_t>((frames + kLevelFrames - 1) / kLevelFrames));
  level_sum_ = 0.0;
}

std::span<const int16_t> RecordingSamples::Int16Run(int channel, int64_t first,
                                                    int64_t count) const {
  if (precision_ != Precision::Int16 || channel < 0 || channel >= channels_ || first < 0 ||
      first >= frames_)
    return {};
  const int64_t offset = first % kBlockFrames;
  const int64_t n = std::min({count, frames_ - first, kBlockFrames - offset});
  return {&int16_blocks_[first / kBlockFrames][channel * kBlockFrames + offset],
          static_cast<size_t>(std::max<int64_t>(n, 0))};
}

std::span<const float> RecordingSamples::FloatRun(int channel, int64_t first,
                                                 int64_t count) const {
  if (precision_ != Precision::Float || channel < 0 || channel >= channels_ || first < 0 ||
      first >= frames_)
    return {};
  const int64_t offset = first % kBlockFrames;
  const int64_t n = std::min({count, frames_ - first, kBlockFrames - offset});
  return {&float_blocks_[first / kBlockFrames][channel * kBlockFrames + offset],
          static_cast<size_t>(std::max<int64_t>(n, 0))};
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
      out[done++] = 0.0f;
      continue;
    }
    done += static_cast<int64_t>(n);
  }
}

}  // namespace sonavel
