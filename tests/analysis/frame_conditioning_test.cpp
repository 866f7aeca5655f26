/*
 * Checks four steps on hand-made buffers: loading samples into WorkBuffer, scaling that buffer,
 * differencing it, and scaling SpectrumBuffer. Each test starts from a fresh AnalysisState, sets
 * the size through UseSize and calls one step directly, so none relies on another having run. Some
 * tests fill entries beyond the frame with marker values that reveal a write too far.
 */
#include "analysis/frame_conditioning.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sonavel {
namespace {

class FrameConditioningTest : public ::testing::Test {
 protected:
  FrameConditioningTest() : s_(NewAnalysisState()) {}
  void UseSize(int n) { s_->FftLast = n - 1; }
  std::unique_ptr<AnalysisState> s_;
};

TEST_F(FrameConditioningTest, LoadsEachEntryFromItsSampleAndTheMeanWithTheNext) {
  UseSize(128);
  s_->SampleCount = 4;
  s_->Samples[0][4] = 128;
  s_->Samples[0][1] = 128;
  s_->Samples[0][2] = 138;
  s_->Samples[0][3] = 118;
  s_->ReadPos = 1;
  s_->HopUnits = 5;
  // Nines tell an entry that LoadFrame sets to zero from one it does not write.
  for (auto& e : s_->WorkBuffer) e = {9, 9};
  LoadFrame(*s_);
  EXPECT_EQ(s_->WorkBuffer[0].re, 0);
  EXPECT_EQ(s_->WorkBuffer[0].im, 5);
  EXPECT_EQ(s_->WorkBuffer[1].re, 10);
  EXPECT_EQ(s_->WorkBuffer[1].im, 0);
  EXPECT_EQ(s_->WorkBuffer[2].re, 0);  // the last two positions start no entry
  EXPECT_EQ(s_->WorkBuffer[127].im, 0);
  EXPECT_EQ(s_->WorkBuffer[128].re, 9);  // entries from N on are left alone
  EXPECT_TRUE(s_->EndOfData);
  EXPECT_EQ(s_->ReadPos, 21);
}

TEST_F(FrameConditioningTest, AFrameIsWholeExactlyWhenItEndsTwoPositionsBeforeTheStoreEnds) {
  struct Case {
    int sample_count, start;
    bool end_of_data;
  };
  // From position 1 a frame of 128 covers positions 1 to 128: 131 samples make it whole, 130 do
  // not. With 1000 samples the last whole start is 870, as 870 + 128 = 998. Starts below 1 set
  // EndOfData as well.
  const Case cases[] = {
      {128 + 3, 1, false}, {128 + 2, 1, true}, {1000, 1000 - 130, false}, {1000, 1000 - 129, true},
      {1000, 5000, true},  {1000, 0, true},    {1000, -399, true},
  };
  UseSize(128);
  for (const Case& c : cases) {
    s_->SampleCount = c.sample_count;
    s_->ReadPos = c.start;
    LoadFrame(*s_);
    EXPECT_EQ(s_->EndOfData, c.end_of_data) << c.sample_count << " from " << c.start;
  }
}

TEST_F(FrameConditioningTest, AFrameBeforePositionOneReadsNothing) {
  UseSize(128);
  s_->SampleCount = 1000;
  s_->Samples[0][0] = 255;  // never a sample
  // From -3, entry 4 falls on position 1 and would load 200 - 128 = 72, so zeros throughout mean
  // the whole frame is skipped.
  for (int p = 1; p <= 1000; ++p) s_->Samples[0][p] = 200;
  s_->ReadPos = -3;
  s_->HopUnits = -1;
  LoadFrame(*s_);
  EXPECT_TRUE(s_->EndOfData);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(s_->WorkBuffer[i].re, 0) << i;
  EXPECT_EQ(s_->ReadPos, -7);
}

TEST_F(FrameConditioningTest, NormalisesThePeakTo100AndLeavesSilenceAlone) {
  UseSize(256);
  for (int i = 0; i < 256; ++i) s_->WorkBuffer[i] = {std::sin(i * 0.1) * 3, -0.5 * i / 256};
  NormalizeFrame(*s_);
  double peak = 0;
  for (int i = 0; i < 256; ++i)
    peak = std::max(peak, std::fabs(s_->WorkBuffer[i].re) + std::fabs(s_->WorkBuffer[i].im));
  EXPECT_NEAR(peak, 100.0, 1e-12);

  for (auto& e : s_->WorkBuffer) e = {};
  // Dividing by a peak of zero would give NaN, which fails the comparison with 0.0.
  NormalizeFrame(*s_);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(s_->WorkBuffer[i].re, 0.0);
}

TEST_F(FrameConditioningTest, TheFirstDifferenceEndsInZero) {
  UseSize(128);
  for (int i = 0; i < 128; ++i) s_->WorkBuffer[i] = {double(i * i), double(-i)};
  // Entry 127 must not take this as its successor, which would give 127 * 127 - 7.
  s_->WorkBuffer[128] = {7, 7};
  DifferenceFrame(*s_);
  EXPECT_EQ(s_->WorkBuffer[0].re, 0 - 1);
  EXPECT_EQ(s_->WorkBuffer[0].im, 0 + 1);
  EXPECT_EQ(s_->WorkBuffer[10].re, 100 - 121);
  EXPECT_EQ(s_->WorkBuffer[126].re, 126 * 126 - 127 * 127);
  EXPECT_EQ(s_->WorkBuffer[127].re, 0);
  EXPECT_EQ(s_->WorkBuffer[127].im, 0);
  EXPECT_EQ(s_->WorkBuffer[128].re, 7);
}

TEST_F(FrameConditioningTest, ScalesTheSpectrumToAMeanOfOneOverBins20AndUp) {
  s_->DataLoaded = true;
  UseSize(128);
  // Bins 20 to 63 alternate between 2 and 3, so their mean is 2.5; the 1000s below must not count
  // towards it.
  for (int k = 0; k < 128; ++k) s_->SpectrumBuffer[k] = {k < 20 ? 1000.0 : 2.0 + (k % 2), 3.0};
  NormalizeSpectrum(*s_);
  double sum = 0;
  for (int k = 20; k < 64; ++k) sum += s_->SpectrumBuffer[k].re;
  EXPECT_NEAR(sum / 44, 1.0, 1e-15);                       // bins 20..63: 44 of them
  EXPECT_DOUBLE_EQ(s_->SpectrumBuffer[0].re, 1000 / 2.5);  // low bins scaled too
  EXPECT_EQ(s_->SpectrumBuffer[64].re, 2.0);               // the upper half is not
  EXPECT_EQ(s_->SpectrumBuffer[5].im, 3.0);

  for (auto& e : s_->SpectrumBuffer) e = {};
  NormalizeSpectrum(*s_);
  EXPECT_EQ(s_->SpectrumBuffer[30].re, 0.0);

  s_->DataLoaded = false;
  // If it were scaled, this lone bin would become 5 / (5 / 44) = 44.
  s_->SpectrumBuffer[30].re = 5;
  NormalizeSpectrum(*s_);
  EXPECT_EQ(s_->SpectrumBuffer[30].re, 5.0);
}

}  // namespace
}  // namespace sonavel
