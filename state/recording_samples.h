#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace sonavel {

// The whole recording at full precision, for the analyses that need more than
// the 8-bit store: the first two channels at the file's own rate, 16-bit where
// the file holds no more than that (and for lossy codecs), float where it
// does. Kept in blocks, so that a long recording grows without being copied.
class RecordingSamples {
 public:
  enum class Precision { Int16, Float };

  // Frames per entry of Levels().
  static constexpr int64_t kLevelFrames = 1024;

  // Empties the recording and sets its layout; channels is 1 or 2.
  void Reset(int channels, int32_t sample_rate, Precision precision);

  // Whether appending keeps the samples (the default) or only counts the
  // frames (the samples handed over are not read): a picture of the stored
  // part alone needs the length and nothing more. Reset keeps the choice; a
  // recording that keeps none has empty runs.
  void KeepSamples(bool keep) { keeps_samples_ = keep; }
  bool KeepsSamples() const { return keeps_samples_; }

  int Channels() const { return channels_; }
  int32_t SampleRate() const { return sample_rate_; }
  Precision SamplePrecision() const { return precision_; }
  int64_t Frames() const { return frames_; }
  double Seconds() const { return sample_rate_ > 0 ? double(frames_) / sample_rate_ : 0.0; }
  size_t MemoryBytes() const;

  // Appends `count` frames of Channels() interleaved samples. 16-bit samples
  // go into either precision; float ones (full scale ±1) into a 16-bit
  // recording as floor(x * 32768), clamped, which keeps their 8-bit reduction.
  void AppendInt16(const int16_t* interleaved, int64_t count);
  void AppendFloat(const float* interleaved, int64_t count);

  // Drops the frames from `frames` on (a codec's padding after the end).
  void Truncate(int64_t frames);

  // The longest run of one channel's samples from `first` on that lies in one
  // block: at most `count` samples, empty past the end. Only the span of the
  // recording's own precision has samples.
  std::span<const int16_t> Int16Run(int channel, int64_t first, int64_t count) const;
  std::span<const float> FloatRun(int channel, int64_t first, int64_t count) const;

  // One channel's samples as floats of full scale ±1; frames past the end read 0.
  void Read(int channel, int64_t first, int64_t count, float* out) const;

  // Level over time: the RMS of the kept channels over every kLevelFrames
  // frames (the last entry over what there is), full scale 1.
  const std::vector<float>& Levels() const { return levels_; }

 private:
  // Blocks of 2 MiB, aligned so that the system can back each with one huge
  // page: a long recording is written once, and faulting in small pages
  // would cost more than reading it.
  static constexpr size_t kBlockBytes = size_t{2} << 20;
  struct BlockFreer {
    void operator()(void* block) const;
  };
  using Block = std::unique_ptr<void, BlockFreer>;

  template <typename Sample>
  Sample* BlockSamples(size_t block) const {
    return static_cast<Sample*>(blocks_[block].get());
  }
  template <typename Sample, typename Source>
  void Append(int64_t count, Source sample);
  template <typename Sample>
  std::span<const Sample> Run(int channel, int64_t first, int64_t count) const;

  bool keeps_samples_ = true;
  int channels_ = 0;
  int32_t sample_rate_ = 0;
  Precision precision_ = Precision::Int16;
  int64_t frames_ = 0;
  int64_t block_frames_ = 1;  // frames per block; block b holds its channels one after the other
  std::vector<Block> blocks_;
  std::vector<float> levels_;
  double level_sum_ = 0.0;  // sum of squares of the level entry being filled
};

}  // namespace sonavel
