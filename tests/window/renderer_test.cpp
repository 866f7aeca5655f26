#include "app/window/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <numbers>

#include "app/window/display.h"
#include "controls/errors.h"
#include "support/analysis_rig.h"

namespace sonavel {
namespace {

TEST(BinColourTest, ShadesByLevelAndChannelOrByPhase) {
  struct Case {
    double level;
    int channel;
    bool phase;
    double phi;
    uint32_t colour;
  };
  const Case cases[] = {
      {0.0, 0, false, 0, 0xFFFFFF},
      {0.49, 1, false, 0, 0xFFFFFF},
      {0.5, 0, false, 0, 0x00007F},
      {1.49, 0, false, 0, 0x00007F},
      {0.5, 1, false, 0, 0x007F00},
      {1.5, 0, false, 0, 0x0000FF},
      {2.49, 1, false, 0, 0x00FF00},
      {2.5, 0, false, 0, 0x00007F},
      {3.5, 1, false, 0, 0x00FF00},
      {801.7, 0, false, 0, 0x0000FF},  // unclamped: only the parity of the level counts
      {1.0, 0, true, 0.0, 0x00FE7F},
      {1.0, 1, true, std::numbers::pi / 2, 0x007FFE},
      {0.2, 0, true, 1.0, 0xFFFFFF},  // below 0.5 stays white with phase colours too
  };
  for (const Case& c : cases)
    EXPECT_EQ(BinColour(c.level, c.channel, c.phase, c.phi), c.colour)
        << c.level << " channel " << c.channel << " phase " << c.phi;
}

TEST(BinColourTest, ReckonsTheLevelExactlyAsTruncOfLevelPlusOneHalf) {
  // Against the formula in extended precision, around every half and whole
  // number where rounding could tip it, and far out.
  std::vector<double> levels = {0.49999999999999994,
                                0.5,
                                1.4999999999999998,
                                1.5,
                                2.5,
                                4503599627370495.5,
                                9007199254740993.0,
                                1e300,
                                -0.4,
                                -0.5,
                                -1.5};
  for (double base = 0; base < 40; base += 0.5)
    for (double nudge : {-1e-15, 0.0, 1e-15}) levels.push_back(base + nudge);
  for (double s : levels) {
    const long double v = std::trunc(static_cast<long double>(s) + 0.5L);
    const bool odd = std::fmod(v, 2.0L) != 0;
    const uint32_t expected = v == 0 ? 0xFFFFFF : (odd ? 0x7F : 0xFF);
    EXPECT_EQ(BinColour(s, 0, false, 0), expected) << std::setprecision(17) << s;
  }
}

TEST(FrequencyLabelTest, AddsFourTenthsAndRoundsHalvesAwayFromZero) {
  EXPECT_EQ(FrequencyLabel(44100, 10, 10, 1.0, kEnglishEdition), "0 Hz");
  EXPECT_EQ(FrequencyLabel(44100, 110, 10, 1.0, kEnglishEdition), "4307 Hz");
  EXPECT_EQ(FrequencyLabel(44100, 90, 10, 1.0, kEnglishEdition), "3446 Hz");
  EXPECT_EQ(FrequencyLabel(44100, 522, 10, 1.0, kEnglishEdition), "22050 Hz");
  EXPECT_EQ(FrequencyLabel(8000, 10, 10, 2.5, kEnglishEdition), "0 Hz");
  EXPECT_EQ(FrequencyLabel(44100, 0, 10, 1.0, kEnglishEdition), "-430 Hz");
  EXPECT_EQ(FrequencyLabel(2176, 11, 10, 1.0, kEnglishEdition), "3 Hz");  // 2.125 Hz: up from .1 on
  EXPECT_EQ(FrequencyLabel(2112, 11, 10, 1.0, kEnglishEdition), "2 Hz");  // 2.0625 Hz
  EXPECT_EQ(FrequencyLabel(2176, 9, 10, 1.0, kEnglishEdition), "-2 Hz");  // -2.125 + 0.4
  EXPECT_THROW(FrequencyLabel(44100, 50, 10, 0.0, kGermanEdition), SonavelError);
}

class RendererTest : public ::testing::Test {
 protected:
  RendererTest() {
    s_->SampleRate = 44100;
    s_->DataLoaded = true;
    s_->FftLast = 1023;
    s_->TableStride = 1;
    s_->GraphicMode = 2;
  }

  // Draws frame `index` of the current channel with the given bins at `level`.
  void DrawFrame(int index, std::initializer_list<int> bins, double level = 1.0) {
    for (auto& e : s_->SpectrumBuffer) e = {};
    for (int k : bins) s_->SpectrumBuffer[k].re = level;
    s_->FrameIndex = index;
    s_->FrameTag = 50 * (index - 1);
    display_.grafik();
  }

  void UseHeight(int image_height) {
    bitmap_.SetSize(615, image_height);
    s_->Baseline = image_height - 21;
    s_->YScale = s_->Baseline / 250.0;
  }

  test::AnalysisRig rig_;
  AnalysisState* s_ = rig_.state.get();
  WindowControls& w_ = rig_.w;
  OffscreenBitmap& bitmap_ = rig_.bitmap;
  test::FakePlatform& platform_ = rig_.platform;
  Display& display_ = rig_.display;
};

TEST_F(RendererTest, TwoDRowsStackUpwardAndFillTheGapsBetweenThem) {
  // Bin k colours the columns from bin k - 1's up to bin k's: bin 100 is column 109.
  DrawFrame(1, {100});
  DrawFrame(2, {200});
  DrawFrame(3, {300});
  EXPECT_EQ(s_->RowY, 247);
  EXPECT_EQ(bitmap_.Pixel(109, 249), 0x00007Fu);
  EXPECT_EQ(bitmap_.Pixel(110, 249), kWhite);
  EXPECT_EQ(bitmap_.Pixel(209, 248), 0x00007Fu);
  EXPECT_EQ(bitmap_.Pixel(309, 247), 0x00007Fu);
  EXPECT_EQ(bitmap_.Pixel(109, 248), kWhite);

  UseHeight(521);  // Baseline 500, YScale 2
  s_->PrevRowY = 0;
  DrawFrame(1, {100});
  DrawFrame(2, {200});
  DrawFrame(3, {300});
  EXPECT_EQ(bitmap_.Pixel(109, 498), 0x00007Fu);
  EXPECT_EQ(bitmap_.Pixel(109, 497), 0x00007Fu);  // a copy of row 498
  EXPECT_EQ(bitmap_.Pixel(209, 497), kWhite);
  EXPECT_EQ(bitmap_.Pixel(209, 496), 0x00007Fu);
  EXPECT_EQ(bitmap_.Pixel(209, 495), 0x00007Fu);  // a copy of row 496
  EXPECT_EQ(bitmap_.Pixel(109, 495), kWhite);
  EXPECT_EQ(bitmap_.Pixel(309, 494), 0x00007Fu);
  EXPECT_EQ(bitmap_.Pixel(309, 493), kWhite);
}

TEST_F(RendererTest, ALineInBothChannelsShowsBlackAndOneInTheRightOnlyGreen) {
  s_->CurrentChannel = 0;
  DrawFrame(1, {100});
  s_->CurrentChannel = 1;
  DrawFrame(1, {100, 150}, 2.0);
  EXPECT_EQ(bitmap_.Pixel(109, 249), 0x000000u);
  EXPECT_EQ(bitmap_.Pixel(159, 249), 0x00FF00u);
  EXPECT_EQ(bitmap_.Pixel(50, 249), kWhite);
  EXPECT_EQ(bitmap_.GetPenMode(), PenMode::Mask);  // stays on the canvas after the run
}

TEST_F(RendererTest, PhaseColoursReadThePhaseOfEachBin) {
  w_.PCheckbox.SetChecked(true);
  s_->PolarBuffer[100].im = 0.0;
  s_->PolarBuffer[200].im = std::numbers::pi / 2;
  DrawFrame(1, {100, 200});
  EXPECT_EQ(bitmap_.Pixel(109, 249), 0x00FE7Fu);
  EXPECT_EQ(bitmap_.Pixel(209, 249), 0x007FFEu);
}

TEST_F(RendererTest, TheFirstFrameLabelsTheAxisEndsAndShowsTheBitmap) {
  DrawFrame(1, {});
  // "0 Hz" at (10, 250): a black glyph edge at its top-left corner, on white.
  EXPECT_EQ(bitmap_.Pixel(10, 251), kBlack);
  EXPECT_EQ(bitmap_.Pixel(15, 251), kWhite);
  EXPECT_EQ(bitmap_.Pixel(522, 251), kBlack);  // "22050 Hz" at the axis end
  EXPECT_EQ(w_.Image1.ShowCount(), 2);
  for (int index = 2; index <= 50; ++index) DrawFrame(index, {});
  EXPECT_EQ(w_.Image1.ShowCount(), 4);  // after frames 25 and 50
  EXPECT_EQ(w_.Image1.Picture(),
            std::vector<uint32_t>(bitmap_.Pixels().begin(), bitmap_.Pixels().end()));
}

TEST_F(RendererTest, WithoutLoadedDataOnlyTheDecorationsAreDrawn) {
  s_->DataLoaded = false;
  DrawFrame(1, {100});
  EXPECT_EQ(bitmap_.Pixel(109, 249), kWhite);
  EXPECT_EQ(bitmap_.Pixel(10, 251), kBlack);
}

TEST_F(RendererTest, TheWaterfallDrawsAnAxisGuideLinesAndShiftedTraces) {
  s_->GraphicMode = 1;
  DrawFrame(1, {});
  EXPECT_EQ(bitmap_.Pixel(300, 250), kGreen);  // the axis
  EXPECT_EQ(bitmap_.Pixel(60, 150), kGreen);   // the first guide line: 100 right over 200 up
  EXPECT_EQ(bitmap_.Pixel(300, 248), kBlack);  // frame 1's flat trace, 2 rows up
  EXPECT_EQ(bitmap_.Pixel(10, 248), kWhite);   // and 1 pixel right
  EXPECT_EQ(bitmap_.Pixel(11, 248), kBlack);
  DrawFrame(2, {});
  EXPECT_EQ(bitmap_.Pixel(12, 246), kBlack);
  EXPECT_EQ(w_.Image1.ShowCount(), 2);  // only the labels show it during the run
}

TEST_F(RendererTest, TheSpectrumViewRedrawsEachFrameWithItsGaugeAndPause) {
  s_->GraphicMode = 3;
  for (int index = 1; index <= 51; ++index) {
    DrawFrame(index, {static_cast<int>(100 + index)}, 10.0);
    ASSERT_TRUE(w_.Gauge1.Visible());
    ASSERT_EQ(w_.Gauge1.Progress(), 2 * index);
  }
  EXPECT_EQ(platform_.sleeps, std::vector<int>(51, 50));
  EXPECT_EQ(w_.Image1.ShowCount(), 2 * 51);
  // Only the last frame's peak: 50 pixels up at bin 151 (column 161).
  EXPECT_EQ(bitmap_.Pixel(161, 200), kBlack);
  EXPECT_EQ(bitmap_.Pixel(110, 200), kWhite);
}

TEST_F(RendererTest, ANarrowGermanWindowMakesTheLabelsFailClearly) {
  s_->XScale = 0;
  EXPECT_THROW(DrawFrame(1, {}), SonavelError);
}

}  // namespace
}  // namespace sonavel
