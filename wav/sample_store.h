#pragma once

#include <cstdint>

#include "state/analysis_state.h"
#include "wav/load_result.h"
#include "wav/sample_format.h"

namespace sonavel {

// Fills the 8-bit sample store from position 1 on. Every decoder stores its
// samples through here, so a sample means the same whatever file it came
// from: the first two channels are kept, channel 1 of a one-channel
// recording holds 127, and SampleCount counts the positions stored.
class SampleStoreWriter {
 public:
  // `frames`: frames in the recording; at most kMaxSamples of them are stored.
  SampleStoreWriter(AnalysisState& s, LoadObserver& observer, bool stereo, int64_t frames);

  // Frames still to store.
  int32_t Wanted() const { return wanted_ - stored_; }

  // Stores up to `count` frames that lie `frame_bytes` apart: channel 0's
  // sample at the frame's first byte, channel 1's `channel_bytes` after it.
  void PutEncoded(const uint8_t* frames, int32_t count, size_t frame_bytes, size_t channel_bytes,
                  SampleFormat format);
  // Stores up to `count` frames of `channels` interleaved float samples each.
  void PutFloat(const float* samples, int32_t count, int channels);
  // Stores up to `count` frames of the full-precision recording from `first` on.
  void PutRecorded(const RecordingSamples& recording, int64_t first, int32_t count);

 private:
  template <typename Reduce>
  void Put(int32_t count, Reduce reduce);

  AnalysisState& s_;
  LoadObserver& observer_;
  bool stereo_;
  int32_t wanted_;
  int32_t stored_ = 0;
};

// The full precision a recording of this sample format is kept at.
RecordingSamples::Precision PrecisionOf(SampleFormat format);

// Appends `count` encoded frames, laid out as for PutEncoded, to the recording.
void KeepEncoded(RecordingSamples& recording, const uint8_t* frames, int32_t count,
                 size_t frame_bytes, size_t channel_bytes, SampleFormat format);

// The 8-bit store's value of a full-precision sample.
inline uint8_t ReduceRecorded(int16_t sample) { return static_cast<uint8_t>((sample >> 8) + 128); }
inline uint8_t ReduceRecorded(float sample) { return ReduceFloatSample(sample); }

}  // namespace sonavel
