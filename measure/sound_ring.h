#pragma once

#include <cstdint>
#include <vector>

#include "measure/measure_samples.h"

namespace sonavel {

// The most recent sound of a stream, a fixed number of frames per channel as
// floats of full scale 1: its memory is set once, whatever the stream's length.
class SoundRing {
 public:
  SoundRing(int channels, int64_t capacity_frames);
  // Interleaved frames, in stream order.
  void Append(const int16_t* interleaved, int64_t frames);
  void Append(const float* interleaved, int64_t frames);
  int Channels() const { return channels_; }
  int64_t Capacity() const { return capacity_; }
  int64_t FramesHeard() const { return heard_; }         // since the stream's start
  int64_t FirstHeld() const { return heard_ - Held(); }  // stream frame of the oldest kept
  int64_t Held() const { return heard_ < capacity_ ? heard_ : capacity_; }
  // The kept frames of one channel, oldest first, into `out` (resized to Held()).
  void CopyChannel(int channel, std::vector<float>& out) const;
  std::size_t MemoryBytes() const { return samples_.capacity() * sizeof(float); }

 private:
  template <typename Sample>
  void Put(const Sample* interleaved, int64_t frames, float scale);

  int channels_;
  int64_t capacity_;
  int64_t heard_ = 0;
  std::vector<float> samples_;  // channel by channel, each `capacity_` frames, written round
};

// A copy of a stretch of a stream as the measurement's source: frame 0 is the
// stretch's first, so the measurement's times count from there.
class HeldWindow : public MeasureSamples {
 public:
  HeldWindow(int32_t rate, int channels) : rate_(rate), channels_(channels == 2 ? 2 : 1) {}
  int32_t SampleRate() const override { return rate_; }
  int64_t Frames() const override { return frames_; }
  int Channels() const override { return channels_; }
  void ReadChannel(int channel, int64_t first, int64_t count, float* out) const override;

  // Takes the ring's kept frames, reusing this window's memory.
  void CopyFrom(const SoundRing& ring);
  int64_t FirstFrame() const { return first_frame_; }  // in the stream
  std::size_t MemoryBytes() const {
    return (samples_[0].capacity() + samples_[1].capacity()) * sizeof(float);
  }

 private:
  int32_t rate_;
  int channels_;
  int64_t frames_ = 0;
  int64_t first_frame_ = 0;
  std::vector<float> samples_[2];
};

// The part of another source from one of its frames on, as a source whose
// frame 0 is that frame.
class LaterPart : public MeasureSamples {
 public:
  LaterPart(const MeasureSamples& whole, int64_t first)
      : whole_(whole),
        first_(first),
        frames_(whole.Frames() > first ? whole.Frames() - first : 0) {}
  int32_t SampleRate() const override { return whole_.SampleRate(); }
  int64_t Frames() const override { return frames_; }
  int Channels() const override { return whole_.Channels(); }
  void ReadChannel(int channel, int64_t first, int64_t count, float* out) const override {
    whole_.ReadChannel(channel, first_ + first, count, out);
  }

 private:
  const MeasureSamples& whole_;
  int64_t first_, frames_;
};

}  // namespace sonavel
