#include "state/recording_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sonavel {
namespace {

// Full-scale samples, the extremes included, where the squares are largest.
int16_t SampleAt(int64_t i) {
  if (i % 97 == 0) return -32768;
  if (i % 89 == 0) return 32767;
  return static_cast<int16_t>(i * 7919 + (i >> 3) * 104729);
}

// The level of each entry as a plain double sum frame after frame, in
// another order than the recording's (which sums channel after channel, in
// pieces as they arrive): 16-bit squares sum exactly, so the order is no
// matter and both must agree to the bit.
std::vector<float> LevelsSummedFrameByFrame(const std::vector<int16_t>& interleaved, int channels) {
  const int64_t frames = static_cast<int64_t>(interleaved.size()) / channels;
  std::vector<float> levels;
  for (int64_t first = 0; first < frames; first += RecordingSamples::kLevelFrames) {
    const int64_t count = std::min(RecordingSamples::kLevelFrames, frames - first);
    double sum = 0.0;
    for (int64_t i = first; i < first + count; ++i)
      for (int c = 0; c < channels; ++c) {
        const float x = interleaved[i * channels + c] / 32768.0f;
        sum += double{x} * x;
      }
    levels.push_back(static_cast<float>(std::sqrt(sum / channels / double(count))));
  }
  return levels;
}

TEST(RecordingSamplesTest, SixteenBitLevelsAreTheExactMeanSquareWhateverPiecesTheyCameIn) {
  const int64_t pieces[] = {1, 1023, 700, 3000, 5, 2048, 1500};
  for (int channels : {1, 2}) {
    SCOPED_TRACE(testing::Message() << channels << " channels");
    std::vector<int16_t> all;
    RecordingSamples r;
    r.Reset(channels, 48000, RecordingSamples::Precision::Int16);
    int64_t at = 0;
    for (int64_t n : pieces) {
      std::vector<int16_t> piece;
      for (int64_t i = 0; i < n * channels; ++i) piece.push_back(SampleAt(at++));
      all.insert(all.end(), piece.begin(), piece.end());
      r.AppendInt16(piece.data(), n);
    }
    const std::vector<float> want = LevelsSummedFrameByFrame(all, channels);
    ASSERT_EQ(r.Levels().size(), want.size());
    for (size_t e = 0; e < want.size(); ++e)
      EXPECT_EQ(std::bit_cast<uint32_t>(r.Levels()[e]), std::bit_cast<uint32_t>(want[e]))
          << "entry " << e;
    // And the samples themselves are kept as given.
    for (int c = 0; c < channels; ++c)
      for (int64_t i = 0; i < r.Frames(); i += 613)
        ASSERT_EQ(r.Int16Run(c, i, 1)[0], all[i * channels + c]) << "frame " << i;
  }
}

// A recording that only counts knows its length through every Reset and
// appends of either kind, and holds no sample nor memory for them.
TEST(RecordingSamplesTest, ARecordingThatKeepsNoSamplesCountsItsFrames) {
  RecordingSamples r;
  r.KeepSamples(false);
  r.Reset(2, 44100, RecordingSamples::Precision::Int16);
  const std::vector<int16_t> pair(2 * 3000, 1234);
  const std::vector<float> fractions(2 * 500, 0.5f);
  r.AppendInt16(pair.data(), 3000);
  r.AppendFloat(fractions.data(), 500);
  EXPECT_EQ(r.Frames(), 3500);
  EXPECT_DOUBLE_EQ(r.Seconds(), 3500.0 / 44100);
  EXPECT_TRUE(r.Int16Run(0, 0, 10).empty());
  EXPECT_EQ(r.MemoryBytes(), 0u);
  r.Reset(1, 8000, RecordingSamples::Precision::Float);
  EXPECT_FALSE(r.KeepsSamples());
  r.AppendInt16(pair.data(), 7);
  EXPECT_EQ(r.Frames(), 7);
  r.KeepSamples(true);
  r.Reset(1, 8000, RecordingSamples::Precision::Int16);
  r.AppendInt16(pair.data(), 7);
  ASSERT_EQ(r.Int16Run(0, 0, 10).size(), 7u);
  EXPECT_EQ(r.Int16Run(0, 6, 1)[0], 1234);
}

}  // namespace
}  // namespace sonavel
