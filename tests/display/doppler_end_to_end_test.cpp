// A recording of one steady tone heard at 3000 Hz while its source approaches
// and at 2500 Hz after it has passed, through the whole chain: reader,
// refresh, drawing, two clicks on the picture, and the speed label.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <regex>

#include "analysis/fft.h"
#include "analysis/refresh.h"
#include "display/display.h"
#include "support/analysis_rig.h"
#include "support/wav_builder.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

std::vector<uint8_t> TwoToneRecording(double upper_hz, double lower_hz, int rate, double seconds) {
  std::mt19937 rng(11);
  std::normal_distribution<double> hiss(0.0, 300.0);
  std::vector<int16_t> samples;
  double phase = 0;
  const int total = static_cast<int>(rate * seconds);
  for (int i = 0; i < total; ++i) {
    phase += 2 * std::numbers::pi * (i < total / 2 ? upper_hz : lower_hz) / rate;
    samples.push_back(static_cast<int16_t>(std::lround(8000 * std::sin(phase) + hiss(rng))));
  }
  return test::WavBuilder().Pcm(1, rate, 16).Data(test::Int16Samples(samples)).Bytes();
}

// Where a user sees the tone: the column coloured in the most rows of a band,
// a steady line among the scattered noise that the detector lets through.
int ToneColumn(const OffscreenBitmap& bitmap, int top_row, int bottom_row) {
  int best_x = 0, best_count = 0;
  for (int x = 0; x < bitmap.Width(); ++x) {
    int count = 0;
    for (int y = top_row; y <= bottom_row; ++y) count += bitmap.Pixel(x, y) != kWhite ? 1 : 0;
    if (count > best_count) best_x = x, best_count = count;
  }
  return best_x;
}

TEST(DopplerEndToEndTest, ClickingTheTwoTonesGivesTheDopplerSpeedWithinItsResolution) {
  const double upper_hz = 3000, lower_hz = 2500;
  test::AnalysisRig rig;
  auto& s = rig.state;
  WindowControls& w = rig.w;
  w.SpinEdit1.SetRange(0, 120);
  w.SpinEdit1.SetValue(68);  // 20 degrees Celsius
  rig.Load(TwoToneRecording(upper_hz, lower_hz, 44100, 3.0));
  rig.Refresh();
  ASSERT_EQ(s->FrameIndex, 202);  // 201 frames drawn; the first 100 hear the upper tone

  const int upper_x =
      ToneColumn(rig.bitmap, s->Baseline - 90, s->Baseline - 10);  // frames 10 to 90
  const int lower_x =
      ToneColumn(rig.bitmap, s->Baseline - 190, s->Baseline - 110);  // frames 110 to 190
  rig.display.Meter().Image1MouseDown(MouseButton::Left, upper_x);
  rig.display.Meter().Image1MouseDown(MouseButton::Right, lower_x);

  std::smatch match;
  const std::string label = w.Label1.Caption();
  ASSERT_TRUE(
      std::regex_search(label, match, std::regex(R"(/ +([0-9.]+) KPH \(± +([0-9.]+) KPH\))")))
      << label;
  const double shown = std::stod(match[1]), resolution = std::stod(match[2]);
  const double expected = SoundSpeedKmh(20.0) * (upper_hz - lower_hz) / (upper_hz + lower_hz);
  EXPECT_NEAR(shown, expected, resolution) << label << " at columns " << upper_x << ", " << lower_x;
  EXPECT_LT(resolution, 15.0);
}

}  // namespace
}  // namespace sonavel
