#include "wav/sample_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sonavel {
namespace {

// The store and the full-precision recording hold, for every integer and
// float layout, what the per-sample reduction and decoding give: the loops
// of their own for 8- and 16-bit samples included, also where a frame holds
// more channels or padding than the two kept.
TEST(SampleStoreTest, EncodedFramesAreStoredAndKeptAsEachSampleReducesAndDecodes) {
  struct Layout {
    SampleFormat format;
    int file_channels;
    size_t padding;  // bytes after the samples of each frame
  };
  const Layout layouts[] = {
      {{SampleEncoding::Integer, 1}, 1, 0}, {{SampleEncoding::Integer, 1}, 2, 0},
      {{SampleEncoding::Integer, 2}, 1, 0}, {{SampleEncoding::Integer, 2}, 2, 0},
      {{SampleEncoding::Integer, 2}, 3, 2}, {{SampleEncoding::Integer, 1}, 4, 1},
      {{SampleEncoding::Integer, 3}, 2, 0}, {{SampleEncoding::Float32, 4}, 2, 0},
  };
  constexpr int32_t kFrames = 2500;  // more than one of KeepEncoded's chunks
  for (const Layout& l : layouts) {
    SCOPED_TRACE(testing::Message() << l.format.bytes << " bytes, " << l.file_channels
                                    << " channels, " << l.padding << " padding");
    const size_t channel_bytes = static_cast<size_t>(l.format.bytes);
    const size_t frame_bytes = channel_bytes * l.file_channels + l.padding;
    std::vector<uint8_t> bytes(frame_bytes * kFrames);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 7));
    if (l.format.encoding == SampleEncoding::Float32)  // finite values around full scale
      for (size_t i = 3; i < bytes.size(); i += 4)
        bytes[i] = static_cast<uint8_t>(0x3F + (i & 0x80));
    const bool stereo = l.file_channels >= 2;

    auto s = NewAnalysisState();
    LoadObserver quiet;
    SampleStoreWriter store(*s, quiet, stereo, kFrames);
    store.PutEncoded(bytes.data(), kFrames, frame_bytes, channel_bytes, l.format);
    s->Recording.Reset(stereo ? 2 : 1, 44100, PrecisionOf(l.format));
    KeepEncoded(s->Recording, bytes.data(), kFrames, frame_bytes, channel_bytes, l.format);

    ASSERT_EQ(s->SampleCount, kFrames);
    ASSERT_EQ(s->Recording.Frames(), kFrames);
    std::vector<float> kept(kFrames);
    for (int c = 0; c < (stereo ? 2 : 1); ++c) {
      s->Recording.Read(c, 0, kFrames, kept.data());
      for (int32_t i = 0; i < kFrames; ++i) {
        const uint8_t* sample = bytes.data() + i * frame_bytes + c * channel_bytes;
        ASSERT_EQ(s->Samples[c][i + 1], ReduceSample(sample, l.format)) << "frame " << i;
        const double want = l.format.encoding != SampleEncoding::Integer
                                ? static_cast<float>(DecodeFloatSample(sample, l.format))
                            : l.format.bytes <= 2
                                ? DecodeInt16Sample(sample, l.format.bytes) / 32768.0f
                                : static_cast<float>(DecodeIntegerFraction(sample, l.format.bytes));
        ASSERT_EQ(kept[i], want) << "frame " << i << " channel " << c;
      }
    }
    if (!stereo) {
      EXPECT_EQ(s->Samples[1][kFrames], 127);
    }
  }
}

}  // namespace
}  // namespace sonavel
