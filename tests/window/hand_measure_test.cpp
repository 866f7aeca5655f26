#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/window/picture_scales.h"
#include "app/window/sonavel_window.h"
#include "app/window/two_click_reading.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

constexpr int kRate = 22050;
constexpr double kLow = 3000.37;   // Hz, between two bins of the picture's FFT
constexpr double kHigh = 3550.81;  // Hz
constexpr double kPictureBin = kRate / 1024.0;
constexpr double kSound68F = 1234.606;  // km/h at 20 °C

// Two steady tones in both channels over a faint noise, 3 s of 16-bit stereo.
std::vector<uint8_t> TwoToneWav() {
  std::vector<int16_t> samples;
  uint32_t seed = 12345;
  for (int n = 0; n < 3 * kRate; ++n) {
    const double t = static_cast<double>(n) / kRate;
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 0.02;
    const double v = 0.3 * std::sin(2 * M_PI * kLow * t) + 0.3 * std::sin(2 * M_PI * kHigh * t);
    const auto sample = static_cast<int16_t>(std::lround((v + noise) * 32767));
    samples.push_back(sample);
    samples.push_back(sample);
  }
  return test::WavBuilder().Pcm(2, kRate, 16).Data(test::Int16Samples(samples)).Bytes();
}

// The column where the scale puts a frequency at the start geometry
// (origin 10, one pixel per scale position).
double StartColumn(double hz) { return 10 + hz * 1024 / kRate; }

// The number that follows `key` in a text.
double NumberAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return NAN;
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}

class HandMeasureTest : public ::testing::Test {
 protected:
  void Start(const Edition& edition = kEnglishEdition) {
    const std::string path = dir_.Write("tones.wav", TwoToneWav());
    window_ = std::make_unique<TSonavel>(*state_, platform_, edition, font_);
    window_->Guarded([&] { window_->FormCreate({path}); });
    ASSERT_TRUE(platform_.errors.empty()) << platform_.errors.front();
    ASSERT_TRUE(state_->FileValid);
  }
  WindowControls& w() { return window_->Controls(); }
  void Click(MouseButton button, int x, int y) {
    window_->Guarded([&] { window_->Image1MouseDown(button, x, y); });
  }
  void Move(int x, int y, bool shift = false) {
    window_->Guarded([&] { window_->Image1MouseMove(x, y, shift); });
  }
  std::vector<uint32_t> Picture() { return w().Image1.Picture(); }

  test::TempDir dir_{"sonavel-hand-test"};
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  test::FakePlatform platform_;
  BoxFont font_;
  std::unique_ptr<TSonavel> window_;
  const int row_ = 150;  // a frame in the middle of the recording
};

TEST_F(HandMeasureTest, TheReadOutShowsTheColumnsFrequencyAndTheFramesTime) {
  Start();
  const AnalysisState& s = *state_;
  // The first frame, drawn one row above the baseline, is centred on sample 511.5.
  Move(300, s.Baseline - 1);
  const std::string expected_hz = std::to_string(std::lround((300 - 10) * kPictureBin));
  EXPECT_EQ(w().lblReadout.Caption(), expected_hz + " Hz   0.02 s");
  // Frame i starts 4 HopUnits samples after frame i - 1.
  Move(300, s.Baseline - 100);
  const double t = (99.0 * 4 * s.HopUnits + 511.5) / kRate;
  EXPECT_NEAR(NumberAfter(w().lblReadout.Caption(), "Hz   "), t, 0.006);
  // Near a line the read-out gives the line's own frequency, within a tenth of a bin.
  Move(static_cast<int>(std::lround(StartColumn(kLow))) + 2, row_);
  EXPECT_NEAR(NumberAfter(w().lblReadout.Caption(), "line "), kLow, 0.1 * kPictureBin)
      << w().lblReadout.Caption();
  window_->Image1MouseLeave();
  EXPECT_EQ(w().lblReadout.Caption(), "");
}

TEST_F(HandMeasureTest, ClicksNearTheLinesSnapToThemAndGiveTheirSpeed) {
  Start();
  w().SpinEdit1.SetValue(68);
  const double expected = kSound68F * (kHigh - kLow) / (kHigh + kLow);
  for (int offset : {-2, -1, 0, 1, 2}) {
    Click(MouseButton::Left, static_cast<int>(std::lround(StartColumn(kHigh))) + offset,
          row_ + offset);
    Click(MouseButton::Right, static_cast<int>(std::lround(StartColumn(kLow))) - offset,
          row_ - offset);
    const std::string snapped = w().lblSnapped.Caption();
    EXPECT_NEAR(NumberAfter(snapped, "Two clicks: "), expected, 0.05) << snapped;
    // The speed label reckons from the clicked columns: it moves with the hand.
    EXPECT_NE(w().Label1.Caption().find("KPH"), std::string::npos);
  }
  // Its interval holds what two moments cannot tell apart, the engine's
  // pitch between them, far more than the clean tones' own uncertainty.
  const std::string snapped = w().lblSnapped.Caption();
  const double low = NumberAfter(snapped, "("), high = NumberAfter(snapped, "–");
  const double pitch =
      1.959964 * 2 * kSound68F * kHigh * kLow * kEnginePitchSd / ((kHigh + kLow) * (kHigh + kLow));
  EXPECT_NEAR(expected - low, pitch, 0.1) << snapped;
  EXPECT_NEAR(high - expected, pitch, 0.1) << snapped;
  // The ring marks the snapped point: three pixels left of it, in the lower marker's red.
  const int snapped_low = static_cast<int>(std::lround(StartColumn(kLow)));
  EXPECT_EQ(
      w().Image1
          .Picture()[static_cast<size_t>(row_ - 2) * w().Image1.PictureWidth() + snapped_low - 3],
      kRed);
  // Another temperature, another snapped speed.
  const std::string before = w().lblSnapped.Caption();
  window_->Guarded([&] { w().SpinEdit1.SetValue(100); });
  EXPECT_NE(w().lblSnapped.Caption(), before);
  // A click far from any line snaps to none; a refresh keeps the snaps,
  // which belong to the recording, and takes the markers.
  Click(MouseButton::Left, 450, row_);
  EXPECT_EQ(w().lblSnapped.Caption(), kEnglishEdition.Hand.NoLineToSnap);
  window_->Guarded([&] { window_->ToolButton3Click(); });
  EXPECT_EQ(w().lblSnapped.Caption(), kEnglishEdition.Hand.NoLineToSnap);
  EXPECT_EQ(state_->UpperMarkerX, 0);
}

TEST_F(HandMeasureTest, AMarkerLeavesTheTraceVisibleAndItsReplacementBringsItBack) {
  Start();
  const std::vector<uint32_t> before = Picture();
  const int width = w().Image1.PictureWidth();
  // The trace's column: the one with the most coloured pixels near the tone.
  int trace = 0, most = -1;
  for (int x = static_cast<int>(StartColumn(kLow)) - 3; x <= StartColumn(kLow) + 3; ++x) {
    int coloured = 0;
    for (int y = 30; y < state_->Baseline; ++y)
      coloured += before[static_cast<size_t>(y) * width + x] != kWhite;
    if (coloured > most) most = coloured, trace = x;
  }
  ASSERT_GT(most, 100);
  Click(MouseButton::Left, trace, row_);
  const std::vector<uint32_t> marked = Picture();
  for (int y = 21; y < state_->Baseline; ++y) {
    const size_t at = static_cast<size_t>(y) * width + trace;
    EXPECT_EQ(marked[at], before[at] == kWhite ? kGreen : before[at]) << "row " << y;
  }
  // Replaced: no white stripe where it was.
  Click(MouseButton::Left, 450, row_);
  const std::vector<uint32_t> after = Picture();
  for (int y = 21; y < state_->Baseline; ++y) {
    const size_t at = static_cast<size_t>(y) * width + trace;
    ASSERT_EQ(after[at], before[at]) << "row " << y;
  }
}

TEST_F(HandMeasureTest, MarkerLabelsNeverOverlapNorLeaveThePicture) {
  Start();
  const int width = w().Image1.PictureWidth();
  const int baseline = state_->Baseline;
  // Two markers five columns apart, then one at the picture's right edge.
  struct Case {
    int upper_x, lower_x;
  };
  for (const Case c : {Case{200, 205}, Case{width - 1, width - 3}}) {
    window_->Guarded([&] { window_->ToolButton3Click(); });
    Click(MouseButton::Left, c.upper_x, row_);
    Click(MouseButton::Right, c.lower_x, row_);
    int green_first = width, green_last = -1, red_first = width, red_last = -1;
    const std::vector<uint32_t> picture = Picture();
    for (int y = baseline + 1; y < baseline + 9; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t p = picture[static_cast<size_t>(y) * width + x];
        if (p == kGreen)
          green_first = std::min(green_first, x), green_last = std::max(green_last, x);
        if (p == kRed) red_first = std::min(red_first, x), red_last = std::max(red_last, x);
      }
    ASSERT_GE(green_last, 0) << c.upper_x;
    ASSERT_GE(red_last, 0) << c.lower_x;
    EXPECT_TRUE(green_last < red_first || red_last < green_first)
        << "green " << green_first << ".." << green_last << ", red " << red_first << ".."
        << red_last;
  }
}

TEST(FreeLabelPlaceTest, PrefersTheClickThenItsLeftThenTheNearestFreePlace) {
  struct Case {
    const char* what;
    int x;
    std::vector<ColumnSpan> taken;
    std::optional<int> left;
  };
  const Case cases[] = {
      {"free", 100, {}, 100},
      {"a label to the right", 100, {{120, 40}}, 60},
      {"labels on both sides", 100, {{120, 40}, {40, 40}}, 164},
      {"the right edge", 590, {}, 550},
      {"the left edge with a label", 5, {{10, 30}}, 44},
      {"no room at all", 10, {{0, 600}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeLabelPlace(c.x, 40, 600, c.taken, 4), c.left) << c.what;
}

TEST_F(HandMeasureTest, ZoomKeepsTheFrequencyUnderThePointerAndTheSpeedOfTheSameClicks) {
  Start();
  w().SpinEdit1.SetValue(68);
  const std::vector<uint32_t> whole = Picture();
  const int upper = 300, lower = 280;
  Click(MouseButton::Left, upper, 60);
  Click(MouseButton::Right, lower, 60);
  const double speed = NumberAfter(w().Label1.Caption(), "/ ");
  const double resolution = NumberAfter(w().Label1.Caption(), "KPH (± ");

  // Four notches: zoom 4 around the middle of the two clicks.
  const int middle = (upper + lower) / 2;
  window_->Guarded([&] { window_->Image1Wheel(middle, 4); });
  ASSERT_NEAR(window_->FrequencyZoom(), 4.0, 1e-9);
  EXPECT_NE(Picture(), whole);
  // Nothing is drawn left of the scale's origin.
  for (int y = 0; y < state_->Baseline; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(Picture()[static_cast<size_t>(y) * w().Image1.PictureWidth() + x], kWhite);
  // The markers moved with their frequencies, and the same clicks at zoom 4
  // give the same speed, within a quarter of a column's resolution.
  EXPECT_EQ(state_->UpperMarkerX, middle + 4 * (upper - middle));
  EXPECT_EQ(state_->LowerMarkerX, middle + 4 * (lower - middle));
  Click(MouseButton::Left, middle + 4 * (upper - middle), 60);
  Click(MouseButton::Right, middle + 4 * (lower - middle), 60);
  EXPECT_NEAR(NumberAfter(w().Label1.Caption(), "/ "), speed, resolution / 4);
  EXPECT_NEAR(NumberAfter(w().Label1.Caption(), "KPH (± "), resolution, 0.01);
  // The read-out agrees: the column of a frequency at zoom 4.
  Move(middle + 4 * 10, 60);
  EXPECT_NEAR(NumberAfter(w().lblReadout.Caption(), ""), (middle + 10 - 10) * kPictureBin,
              kPictureBin / 4 + 0.5);

  // Panning moves the span, never past its ends; a double click on the
  // frequency scale shows the whole span again, exactly as before.
  window_->Guarded([&] { window_->Image1Pan(100, 100 + 5000); });
  EXPECT_EQ(state_->XOrigin, 10);
  w().FrequencyAxis.DoubleClick();
  EXPECT_EQ(window_->FrequencyZoom(), 1.0);
  window_->Guarded([&] { window_->ToolButton3Click(); });
  EXPECT_EQ(Picture(), whole);
  // Zooming in and out by the wheel gives the same picture too.
  window_->Guarded([&] { window_->Image1Wheel(123, 3); });
  window_->Guarded([&] { window_->Image1Wheel(400, -3); });
  EXPECT_EQ(window_->FrequencyZoom(), 1.0);
  EXPECT_EQ(state_->XScale, 1.0);
  window_->Guarded([&] { window_->ToolButton3Click(); });
  EXPECT_EQ(Picture(), whole);
  // Only the 2D picture zooms.
  w().GrafikRadio.SetItemIndex(0);
  window_->Guarded([&] { window_->GrafikRadioClick(); });
  window_->Guarded([&] { window_->Image1Wheel(123, 3); });
  EXPECT_EQ(window_->FrequencyZoom(), 1.0);
}

TEST_F(HandMeasureTest, ShiftShowsTheHarmonicCombOfTheFrequencyUnderThePointer) {
  Start();
  const int x = 110;  // 2150 Hz, no line near
  Move(x, row_, true);
  const double hz = (x - 10) * kPictureBin;
  const std::vector<CombMark>& comb = w().Image1.Comb();
  ASSERT_FALSE(comb.empty());
  for (const CombMark& mark : comb) {
    const double expected = StartColumn(mark.multiple ? hz * mark.k : hz / mark.k);
    EXPECT_NEAR(mark.x, expected, 1e-6) << mark.k;
    EXPECT_GE(mark.x, 10);
    EXPECT_LE(mark.x, 522);
  }
  // 2150 Hz times 1 to 5 lie within the 11025 Hz span, and over 1 to 10.
  EXPECT_EQ(std::count_if(comb.begin(), comb.end(), [](const CombMark& m) { return m.multiple; }),
            5);
  EXPECT_EQ(std::count_if(comb.begin(), comb.end(), [](const CombMark& m) { return !m.multiple; }),
            9);
  Move(x, row_, false);
  EXPECT_TRUE(w().Image1.Comb().empty());
}

TEST_F(HandMeasureTest, TheScalesAroundThePictureFollowTheFrequenciesAndTimes) {
  Start();
  for (int notches : {0, 4}) {
    if (notches > 0) window_->Guarded([&] { window_->Image1Wheel(200, notches); });
    const double hz_per_pixel = kPictureBin / state_->XScale;
    int labelled = 0;
    for (const AxisTick& tick : w().FrequencyAxis.Ticks()) {
      EXPECT_GE(tick.at, 10);
      EXPECT_LE(tick.at, 522);
      if (tick.text.empty()) continue;
      ++labelled;
      const double value =
          std::strtod(tick.text.c_str(), nullptr) * (tick.text.back() == 'k' ? 1000 : 1);
      EXPECT_NEAR((tick.at - state_->XOrigin) * hz_per_pixel, value, hz_per_pixel) << tick.text;
    }
    EXPECT_GE(labelled, 4) << notches;
  }
  // Time goes up the picture from the first frame's middle.
  const std::vector<AxisTick>& times = w().TimeAxis.Ticks();
  ASSERT_GE(times.size(), 3u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_LT(times[i].at, times[i - 1].at);
  EXPECT_EQ(times.front().text, "");  // 0.02 s is not a round time: the first label comes later
  // The 3D view has no frequency scale of its own.
  w().GrafikRadio.SetItemIndex(0);
  window_->Guarded([&] { window_->GrafikRadioClick(); });
  EXPECT_TRUE(w().FrequencyAxis.Ticks().empty());
  EXPECT_TRUE(w().TimeAxis.Ticks().empty());
}

TEST_F(HandMeasureTest, AFailedLoadLeavesNoReadOutSnapOrScale) {
  Start();
  Move(300, row_);
  Click(MouseButton::Left, 300, row_);
  Click(MouseButton::Right, 280, row_);
  ASSERT_FALSE(w().lblSnapped.Caption().empty());
  state_->FileName = (dir_.Path() / "missing.wav").string();
  window_->Guarded([&] { window_->InitWAVFile(); });
  EXPECT_EQ(w().lblReadout.Caption(), "");
  EXPECT_EQ(w().lblSnapped.Caption(), "");
  EXPECT_TRUE(w().FrequencyAxis.Ticks().empty());
}

}  // namespace
}  // namespace sonavel
