#include "wav/sample_store.h"

#include <algorithm>
#include <vector>

#include "state/prefault.h"

namespace sonavel {

SampleStoreWriter::SampleStoreWriter(AnalysisState& s, LoadObserver& observer, bool stereo,
                                     int64_t frames)
    : s_(s),
      observer_(observer),
      stereo_(stereo),
      wanted_(static_cast<int32_t>(std::clamp<int64_t>(frames, 0, kMaxSamples))) {
  // Both channels are written: a mono recording's second holds silence.
  for (int channel = 0; channel < 2; ++channel)
    PrefaultForWriting(s.Samples[channel] + 1, static_cast<size_t>(wanted_));
}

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
  // Bytes stored through a uint8_t pointer may alias any member: the loop
  // works on copies, which it need not read back after every byte.
  const int32_t last = stored_ + (count - i);
  uint8_t* to_left = left + stored_ + 1;
  uint8_t* to_right = right + stored_ + 1;
  if (stereo_) {
    for (int32_t j = 0; i < count; ++i, ++j) {
      to_left[j] = reduce(i, 0);
      to_right[j] = reduce(i, 1);
    }
  } else {
    for (int32_t j = 0; i < count; ++i, ++j) {
      to_left[j] = reduce(i, 0);
      to_right[j] = 127;
    }
  }
  stored_ = last;
  s_.SampleCount = stored_;
}

void SampleStoreWriter::PutEncoded(const uint8_t* frames, int32_t count, size_t frame_bytes,
                                   size_t channel_bytes, SampleFormat format) {
  // Integer samples keep one byte each (ReduceIntegerSample): a loop of its
  // own for them, with no test of the format per sample.
  if (format.encoding == SampleEncoding::Integer) {
    const uint8_t* top = frames + (format.bytes - 1);
    const uint8_t flip = format.bytes == 1 ? 0 : 0x80;
    Put(count, [=](int32_t i, int channel) {
      return static_cast<uint8_t>(
          top[static_cast<size_t>(i) * frame_bytes + channel * channel_bytes] ^ flip);
    });
    return;
  }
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

void SampleStoreWriter::PutRecorded(const RecordingSamples& recording, int64_t first,
                                    int32_t count) {
  count = std::min(count, Wanted());
  const int channels = recording.Channels();
  // Whole runs of one block at a time: the recording is kept in blocks.
  std::vector<uint8_t> reduced;
  int32_t done = 0;
  while (done < count) {
    const int64_t at = first + done;
    int32_t n = 0;
    reduced.assign(static_cast<size_t>(count - done) * 2, 127);
    for (int c = 0; c < channels; ++c) {
      auto reduce = [&](auto run) {
        for (size_t i = 0; i < run.size(); ++i) reduced[i * 2 + c] = ReduceRecorded(run[i]);
        return static_cast<int32_t>(run.size());
      };
      n = recording.SamplePrecision() == RecordingSamples::Precision::Int16
              ? reduce(recording.Int16Run(c, at, count - done))
              : reduce(recording.FloatRun(c, at, count - done));
    }
    if (n == 0) break;  // the recording ends first
    Put(n, [&](int32_t i, int channel) { return reduced[static_cast<size_t>(i) * 2 + channel]; });
    done += n;
  }
}

RecordingSamples::Precision PrecisionOf(SampleFormat format) {
  return format.encoding == SampleEncoding::Integer && format.bytes <= 2
             ? RecordingSamples::Precision::Int16
             : RecordingSamples::Precision::Float;
}

void KeepEncoded(RecordingSamples& recording, const uint8_t* frames, int32_t count,
                 size_t frame_bytes, size_t channel_bytes, SampleFormat format) {
  if (!recording.KeepsSamples()) {
    recording.AppendInt16(nullptr, count);  // counted, not read
    return;
  }
  constexpr int32_t kChunk = 1024;
  const int channels = recording.Channels();
  int16_t whole[kChunk * 2];
  float fraction[kChunk * 2];
  // 8- and 16-bit samples, the most common by far, each in a loop of their own.
  const bool small_integers = format.encoding == SampleEncoding::Integer && format.bytes <= 2;
  for (int32_t done = 0; done < count; done += kChunk) {
    const int32_t n = std::min(kChunk, count - done);
    if (small_integers) {
      const uint8_t* first = frames + static_cast<size_t>(done) * frame_bytes;
      for (int c = 0; c < channels; ++c) {
        const uint8_t* sample = first + c * channel_bytes;
        if (format.bytes == 1)
          for (int32_t i = 0; i < n; ++i)
            whole[i * channels + c] = static_cast<int16_t>((sample[i * frame_bytes] - 128) * 256);
        else
          for (int32_t i = 0; i < n; ++i) {
            const uint8_t* at = sample + i * frame_bytes;
            whole[i * channels + c] = static_cast<int16_t>(at[0] | at[1] << 8);
          }
      }
      recording.AppendInt16(whole, n);
      continue;
    }
    for (int32_t i = 0; i < n; ++i) {
      for (int c = 0; c < channels; ++c) {
        const uint8_t* sample =
            frames + (static_cast<size_t>(done) + i) * frame_bytes + c * channel_bytes;
        const size_t slot = static_cast<size_t>(i) * channels + c;
        if (format.encoding != SampleEncoding::Integer) {
          fraction[slot] = static_cast<float>(DecodeFloatSample(sample, format));
        } else if (format.bytes <= 2) {
          whole[slot] = DecodeInt16Sample(sample, format.bytes);
        } else {
          fraction[slot] = static_cast<float>(DecodeIntegerFraction(sample, format.bytes));
        }
      }
    }
    if (PrecisionOf(format) == RecordingSamples::Precision::Int16)
      recording.AppendInt16(whole, n);
    else
      recording.AppendFloat(fraction, n);
  }
}

}  // namespace sonavel
