#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/edition.h"
#include "measure/measure_samples.h"
#include "wav/sample_format.h"

namespace sonavel {

// A PCM or float WAV file read where it lies: each span is read from the
// file when asked for, so an hour's recording costs the measurement no more
// memory than ten seconds' do. The samples are the ones the WAV reader keeps
// (16-bit, or float for more bits).
class WavFileSamples : public MeasureSamples {
 public:
  // The file's samples; nothing when it is not a WAV file the WAV reader
  // takes whole (another coding, a damaged header, data cut short), which
  // the full load then reads or reports.
  static std::unique_ptr<WavFileSamples> Open(const std::string& path, const Edition& edition);
  ~WavFileSamples() override;
  WavFileSamples(const WavFileSamples&) = delete;
  WavFileSamples& operator=(const WavFileSamples&) = delete;

  int32_t SampleRate() const override { return rate_; }
  int64_t Frames() const override { return frames_; }
  int Channels() const override { return stereo_ ? 2 : 1; }
  void ReadChannel(int channel, int64_t first, int64_t count, float* out) const override;

 private:
  WavFileSamples() = default;

  int fd_ = -1;
  int32_t rate_ = 0;
  int64_t frames_ = 0;
  int64_t data_offset_ = 0;  // of the first frame's first byte
  size_t frame_bytes_ = 0, channel_bytes_ = 0;
  bool stereo_ = false;
  SampleFormat format_;
};

}  // namespace sonavel
