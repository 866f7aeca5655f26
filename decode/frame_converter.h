#pragma once

#include <cstdint>
#include <functional>

#include "decode/ffmpeg_handles.h"

namespace sonavel {

// Brings every decoded frame to the first frame's rate, channel layout and
// sample format. A stream whose rate or channels change part way (two MP3
// files joined, a camera that switches its microphone) is resampled from
// there on with libswresample: no sample is read at another rate than its own.
class FrameConverter {
 public:
  // `keep` receives every frame, in the first frame's layout.
  explicit FrameConverter(std::function<void(const AVFrame&)> keep);
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // Returns false when the resampler cannot be set up for the frame's layout;
  // the frame is then left out.
  bool Convert(const AVFrame& frame);
  // Hands on what the resampler still holds: at the end, and before silence
  // is put in.
  void Drain();

  // Changes of rate or channels, and the first of them.
  int Changes() const { return changes_; }
  int FirstChangedRate() const { return changed_rate_; }
  int FirstChangedChannels() const { return changed_channels_; }

 private:
  bool SameLayout(const AVFrame& frame, const AVChannelLayout& layout) const;
  bool Open(const AVFrame& frame);
  // The frames made and handed on.
  int Resample(const uint8_t** input, int count);

  std::function<void(const AVFrame&)> keep_;
  bool started_ = false;
  int rate_ = 0;
  int format_ = -1;
  AVChannelLayout layout_{};
  // The resampler and the input it was set up for.
  ResamplerHandle resampler_;
  int input_rate_ = 0;
  int input_format_ = -1;
  AVChannelLayout input_layout_{};
  FrameHandle out_;
  int changes_ = 0;
  int changed_rate_ = 0;
  int changed_channels_ = 0;
};

}  // namespace sonavel
