#include "state/analysis_state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sonavel {
namespace {

TEST(AnalysisStateTest, StartsZeroFilledExceptItsSevenInitialValues) {
  auto state = NewAnalysisState();
  EXPECT_EQ(state->ChannelChoice, 0);
  EXPECT_EQ(state->CurrentChannel, 0);
  EXPECT_EQ(state->DetectLimit, 20);
  EXPECT_EQ(state->XScale, 1.0);
  EXPECT_EQ(state->YScale, 1.0);
  EXPECT_EQ(state->Baseline, 250);
  EXPECT_EQ(state->XOrigin, 10);

  EXPECT_EQ(state->GraphicMode, 0);
  EXPECT_EQ(state->FftExponent, 0);
  EXPECT_FALSE(state->AutoHop || state->DetectorOn || state->FileValid || state->DataLoaded);
  EXPECT_EQ(state->SampleRate, 0);
  EXPECT_EQ(state->SampleCount, 0);
  EXPECT_EQ(state->HopUnits, 0);
  EXPECT_EQ(state->UpperMarkerX, 0);
  EXPECT_EQ(state->LowerMarkerX, 0);
  EXPECT_EQ(state->WavFile, nullptr);

  const uint8_t* samples = &state->Samples[0][0];
  EXPECT_TRUE(
      std::all_of(samples, samples + sizeof state->Samples, [](uint8_t b) { return b == 0; }));
  const int32_t* plan = &state->ButterflyTable[0][0][0];
  EXPECT_TRUE(std::all_of(plan, plan + 1024 * 10 * 3, [](int32_t v) { return v == 0; }));
  EXPECT_EQ(state->PolarBuffer[1023].im, 0.0);
}

TEST(AnalysisStateTest, HoldsItsFixedArraysInAboutOnePointSixMegabytes) {
  EXPECT_EQ(sizeof(AnalysisState::Samples), 2u * 700001u);
  EXPECT_EQ(sizeof(ComplexBuffer), 16384u);
  EXPECT_EQ(sizeof(AnalysisState::ButterflyTable), 1024u * 10u * 3u * 4u);
  EXPECT_EQ(sizeof(AnalysisState::TwiddleTable), 16384u);
  EXPECT_GT(sizeof(AnalysisState), 1'550'000u);
  EXPECT_LT(sizeof(AnalysisState), 1'700'000u);
}

}  // namespace
}  // namespace sonavel
