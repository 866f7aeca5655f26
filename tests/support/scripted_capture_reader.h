#pragma once

#include <string>
#include <utility>
#include <vector>

#include "capture/capture_reader.h"

namespace sonavel::test {

// A capture input that hands out the planned results in order: a block of
// that many frames whose samples count up from 0 across the blocks, or a
// negative errno; after the plan, the error `after` on every read. It
// recovers from every error it is asked to.
class ScriptedCaptureReader : public CaptureReader {
 public:
  ScriptedCaptureReader(std::vector<long> plan, long after, int channels = 2)
      : plan_(std::move(plan)), after_(after), channels_(channels) {}

  long Read(int16_t* samples, int frames) override {
    if (next_ >= plan_.size()) return after_;
    const long result = plan_[next_++];
    for (long i = 0; i < result * channels_ && i < long{frames} * channels_; ++i)
      samples[i] = static_cast<int16_t>(counter_++);
    return result;
  }
  int Recover(int error) override {
    recovered.push_back(error);
    return 0;
  }
  const std::string& Device() const override { return device_; }
  int Rate() const override { return 8000; }
  int Channels() const override { return channels_; }
  int PeriodFrames() const override { return 64; }

  std::vector<int> recovered;  // the errors it was asked to recover from

 private:
  std::vector<long> plan_;
  long after_;
  int channels_;
  size_t next_ = 0;
  int counter_ = 0;
  std::string device_ = "usb-mic";
};

// The samples 0, 1, 2, ... as the reader counts them.
inline std::vector<int16_t> CountingSamples(int count) {
  std::vector<int16_t> v(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(i);
  return v;
}

}  // namespace sonavel::test
