/*
 * Checks the step from a file's raw sample bytes to the 8-bit value the store keeps.
 * SampleFormatOf turns a format tag and bit count into an encoding and a byte width; ReduceSample
 * takes such a format and has to agree with the integer and float reductions tested before it. In
 * the stored scale 128 is silence, and halves round down, not to the nearest.
 */
#include "wav/sample_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/wav_builder.h"

namespace sonavel {
namespace {

TEST(SampleFormatTest, KnowsPcmOfOneToThirtyTwoBitsAndFloatOf32And64) {
  struct Case {
    uint16_t tag;
    int bits;
    bool known;
    int bytes;
  };
  // Widths round up to whole bytes, so 12 bits take 2 and 20 bits take 3. For unknown formats the
  // last number is not looked at.
  const Case cases[] = {
      {1, 8, true, 1},   {1, 4, true, 1},  {1, 12, true, 2},       {1, 16, true, 2},
      {1, 20, true, 3},  {1, 24, true, 3}, {1, 32, true, 4},       {1, 0, false, 0},
      {1, 33, false, 0}, {3, 32, true, 4}, {3, 64, true, 8},       {3, 16, false, 0},
      {2, 4, false, 0},  {7, 8, false, 0}, {0xFFFE, 16, false, 0},
  };
  for (const Case& c : cases) {
    auto format = SampleFormatOf(c.tag, c.bits);
    ASSERT_EQ(format.has_value(), c.known) << c.tag << "/" << c.bits;
    if (format) {
      EXPECT_EQ(format->bytes, c.bytes) << c.tag << "/" << c.bits;
    }
  }
}

TEST(SampleFormatTest, ReducesIntegersToTheirFlippedTopByte) {
  // floor(s / 256) + 128 for 16-bit samples.
  const std::pair<int16_t, uint8_t> cases[] = {{-32768, 0}, {-1, 127},  {0, 128},
                                               {255, 128},  {256, 129}, {32767, 255}};
  for (auto [value, stored] : cases) {
    auto bytes = test::Int16Samples({value});
    EXPECT_EQ(ReduceIntegerSample(bytes.data(), 2), stored) << value;
  }
  // Lowest byte first, so the top byte is 0x7F; with its highest bit flipped it becomes 0xFF.
  const uint8_t s24[] = {0xFF, 0xFF, 0x7F};  // 8388607
  EXPECT_EQ(ReduceIntegerSample(s24, 3), 255);
  const uint8_t s32[] = {0, 0, 0, 0x80};  // -2^31
  EXPECT_EQ(ReduceIntegerSample(s32, 4), 0);
  // 8-bit WAV samples are unsigned already, so this byte passes unchanged; flipped, it would be
  // 0xFF.
  const uint8_t unsigned8[] = {0x7F};
  EXPECT_EQ(ReduceIntegerSample(unsigned8, 1), 0x7F);
}

TEST(SampleFormatTest, ReducesFloatsToFloorTimes128PlusHalfScaleClamped) {
  // 0.5 * 128 + 128 = 192. 1.0 would reach 256 and is held at 255, and NaN, which has no place in
  // the range, becomes silence.
  const std::pair<double, uint8_t> cases[] = {{0.0, 128},
                                              {-0.0078125, 127},
                                              {-1e-9, 127},
                                              {0.5, 192},
                                              {-1.0, 0},
                                              {0.9999, 255},
                                              {1.0, 255},
                                              {-7.5, 0},
                                              {1e300, 255},
                                              {std::numeric_limits<double>::infinity(), 255},
                                              {-std::numeric_limits<double>::infinity(), 0},
                                              {std::nan(""), 128}};
  for (auto [x, stored] : cases) EXPECT_EQ(ReduceFloatSample(x), stored) << x;

  auto f32 = test::Float32Samples({-0.25f});
  // -0.25 * 128 + 128 = 96, and for 0.25 below, 160.
  EXPECT_EQ(ReduceSample(f32.data(), {SampleEncoding::Float32, 4}), 96);
  double d = 0.25;
  uint8_t f64[8];
  std::memcpy(f64, &d, 8);
  EXPECT_EQ(ReduceSample(f64, {SampleEncoding::Float64, 8}), 160);
}

}  // namespace
}  // namespace sonavel
