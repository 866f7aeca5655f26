#pragma once

#include <cstdint>

#include "state/recording_samples.h"

namespace sonavel {

// The samples the measurement reads: the mix of a recording's kept channels
// (channel 0 alone, or 0.5 (a + b) of two), as floats of full scale 1. The
// measurement reads it front to back once and then spans of it again, so a
// source need not hold the whole recording.
class MeasureSamples {
 public:
  virtual ~MeasureSamples() = default;
  virtual int32_t SampleRate() const = 0;
  virtual int64_t Frames() const = 0;
  double Seconds() const { return SampleRate() > 0 ? double(Frames()) / SampleRate() : 0.0; }
  // Frames [first, first + count) of the mix; frames outside the recording
  // read 0. Safe to call from several threads at once.
  virtual void ReadMix(int64_t first, int64_t count, float* out) const = 0;
};

// A recording held whole in memory.
class RecordingMix : public MeasureSamples {
 public:
  explicit RecordingMix(const RecordingSamples& recording) : recording_(recording) {}
  int32_t SampleRate() const override { return recording_.SampleRate(); }
  int64_t Frames() const override { return recording_.Frames(); }
  void ReadMix(int64_t first, int64_t count, float* out) const override;

 private:
  const RecordingSamples& recording_;
};

}  // namespace sonavel
