#pragma once

#include <cstdint>

#include "state/recording_samples.h"

namespace sonavel {

// The samples the measurement reads: a recording's kept channels (the first,
// or the first two), as floats of full scale 1. Each channel is transformed
// on its own and their powers are added, never their samples: two
// microphones may hear a tone in opposite phase, and their sum would lose
// it. The measurement reads front to back once and then spans again, so a
// source need not hold the whole recording.
class MeasureSamples {
 public:
  virtual ~MeasureSamples() = default;
  virtual int32_t SampleRate() const = 0;
  virtual int64_t Frames() const = 0;
  double Seconds() const { return SampleRate() > 0 ? double(Frames()) / SampleRate() : 0.0; }
  // 1 or 2.
  virtual int Channels() const { return 1; }
  // Frames [first, first + count) of one channel, 0 up to Channels(); frames
  // outside the recording read 0. Safe to call from several threads at once.
  virtual void ReadChannel(int channel, int64_t first, int64_t count, float* out) const = 0;
};

// A recording held whole in memory.
class HeldRecording : public MeasureSamples {
 public:
  explicit HeldRecording(const RecordingSamples& recording) : recording_(recording) {}
  int32_t SampleRate() const override { return recording_.SampleRate(); }
  int64_t Frames() const override { return recording_.Frames(); }
  int Channels() const override { return recording_.Channels() >= 2 ? 2 : 1; }
  void ReadChannel(int channel, int64_t first, int64_t count, float* out) const override;

 private:
  const RecordingSamples& recording_;
};

}  // namespace sonavel
