#include "state/analysis_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace sonavel {
namespace {

// The fixed arrays and their sizes: 1024-entry complex buffers of two doubles,
// the butterfly table's 1024 x 10 x 3 integers, two channels of 700000 samples
// and the never-written position 0; about 1.6 MB in all.
static_assert(sizeof(ComplexEntry) == 16);
static_assert(sizeof(ComplexBuffer) == 16384);
static_assert(sizeof(AnalysisState::Samples) == 2 * 700001);
static_assert(sizeof(AnalysisState::ButterflyTable) == 1024 * 10 * 3 * 4);
static_assert(sizeof(AnalysisState::TwiddleTable) == 16384);
static_assert(sizeof(AnalysisState::BitReverse) == 1024 * 4);
static_assert(sizeof(AnalysisState) > 1'550'000 && sizeof(AnalysisState) < 1'700'000);

template <typename T>
bool AllZero(const T& field) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&field);
  return std::all_of(bytes, bytes + sizeof field, [](unsigned char b) { return b == 0; });
}

// Every array written to the last byte, as a long run leaves them.
void Dirty(AnalysisState& state) {
  std::memset(state.Samples, 0xAB, sizeof state.Samples);
  std::memset(state.ButterflyTable, 0xCD, sizeof state.ButterflyTable);
  std::memset(static_cast<void*>(state.TwiddleTable.data()), 0xEF, sizeof state.TwiddleTable);
  std::memset(state.BitReverse.data(), 0x12, sizeof state.BitReverse);
  for (ComplexBuffer* buffer : {&state.WorkBuffer, &state.SpectrumBuffer, &state.PolarBuffer})
    std::memset(static_cast<void*>(buffer->data()), 0x34, sizeof *buffer);
  state.SampleCount = 700000;
  state.HopUnits = 99;
  state.DetectLimit = 3;
}

// Each new record starts zero-filled with its seven initial values, also
// where a freed one lies that had every array written: the allocator may
// hand back that memory, and the analysis reads the arrays before it writes all.
TEST(AnalysisStateTest, StartsZeroFilledExceptItsSevenInitialValuesEvenInReusedMemory) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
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

    EXPECT_TRUE(AllZero(state->Samples));
    EXPECT_TRUE(AllZero(state->ButterflyTable));
    EXPECT_TRUE(AllZero(state->TwiddleTable));
    EXPECT_TRUE(AllZero(state->BitReverse));
    EXPECT_TRUE(AllZero(state->WorkBuffer));
    EXPECT_TRUE(AllZero(state->SpectrumBuffer));
    EXPECT_TRUE(AllZero(state->PolarBuffer));
    Dirty(*state);
  }
}

}  // namespace
}  // namespace sonavel
