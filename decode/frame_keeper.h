#pragma once

#include <cstdint>
#include <vector>

#include "controls/edition.h"
#include "decode/ffmpeg_handles.h"
#include "wav/recording_decoder.h"  // AnalysisState, as the decoder seam gives it

namespace sonavel {

// Fills the kept recording from decoded frames, in the precision the first
// frame calls for. Every frame after the first has the first's rate, channel
// layout and sample format (the converter sees to it).
class FrameKeeper {
 public:
  // The recording may take `limit_bytes`.
  FrameKeeper(AnalysisState& state, const AVCodecDescriptor* codec, const Edition& edition,
              uint64_t limit_bytes)
      : s_(state), codec_(codec), ed_(edition), limit_bytes_(limit_bytes) {}

  // Throws DecoderError when the recording outgrows the memory it may take.
  void Keep(const AVFrame& frame);
  // `frames` frames of silence, where the stream has no sound for a while.
  void KeepSilence(int64_t frames);

  bool Started() const { return started_; }
  int FileChannels() const { return file_channels_; }
  int64_t Frames() const;

 private:
  void Start(AVSampleFormat format, int channels, int rate);
  void CheckSize() const;

  AnalysisState& s_;
  const AVCodecDescriptor* codec_;
  const Edition& ed_;
  uint64_t limit_bytes_;
  bool started_ = false;
  int file_channels_ = 0;
  std::vector<int16_t> whole_;
  std::vector<float> fraction_;
};

}  // namespace sonavel
