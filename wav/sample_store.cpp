#include "wav/sample_store.h"

#include <algorithm>

namespace sonavel {

SampleStoreWriter::SampleStoreWriter(AnalysisState& s, LoadObserver& observer, bool stereo,
                                     int64_t frames)
    : s_(s),
      observer_(observer),
      stereo_(stereo),
      wanted_(static_cast<int32_t>(std::clamp<int64_t>(frames, 0, kMaxSamples))) {}

// reduce(i, channel) gives the stored value of frame i's sample.
template <typename Reduce>
void SampleStoreWriter::Put(int32_t count, Reduce reduce) {
  count = std::min(count, Wanted());
  uint8_t* left = s_.Samples[0];
  uint8_t* right = s_.Samples[1];
  int32_t i = 0;
  // The first position settles the channel choice on its own: what the
  // observer does then sees exactly one stored position.
  if (stored_ == 0 && count > 0) {
    left[1] = reduce(0, 0);
    right[1] = stereo_ ? reduce(0, 1) : 127;
    stored_ = s_.SampleCount = 1;
    observer_.ChannelsKnown(stereo_);
    i = 1;
  }
  for (; i < count; ++i) {
    const int32_t p = ++stored_;
    left[p] = reduce(i, 0);
    right[p] = stereo_ ? reduce(i, 1) : 127;
  }
  s_.SampleCount = stored_;
}

void SampleStoreWriter::PutEncoded(const uint8_t* frames, int32_t count, size_t frame_bytes,
                                   size_t channel_bytes, SampleFormat format) {
  Put(count, [&](int32_t i, int channel) {
    return ReduceSample(frames + static_cast<size_t>(i) * frame_bytes + channel * channel_bytes,
                        format);
  });
}

void SampleStoreWriter::PutFloat(const float* samples, int32_t count, int channels) {
  Put(count, [&](int32_t i, int channel) {
    return ReduceFloatSample(samples[static_cast<size_t>(i) * channels + channel]);
  });
}

}  // namespace sonavel
