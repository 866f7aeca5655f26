// Simulated passes through the whole program: reader, refresh in the 2D view
// at N = 1024 with the default detector, two clicks on the strongest
// harmonic's line before and after the passage, and the speed label.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

#include "analysis/fft.h"
#include "analysis/refresh.h"
#include "display/display.h"
#include "support/analysis_rig.h"
#include "tools/flyby_simulator.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

using flyby::FlybyOptions;

struct Band {
  int first_frame, last_frame;
};
constexpr Band kEarly{15, 45};
constexpr Band kLate{155, 185};

// Coloured pixels per column over the rows of a band of frames (frame k is
// drawn in row Baseline - k at the window's design size).
std::vector<int> ColumnCounts(const OffscreenBitmap& bitmap, int baseline, Band band) {
  std::vector<int> counts(bitmap.Width(), 0);
  for (int k = band.first_frame; k <= band.last_frame; ++k)
    for (int x = 0; x < bitmap.Width(); ++x) counts[x] += bitmap.Pixel(x, baseline - k) != kWhite;
  return counts;
}

// The column a user clicks on a line: the middle of the line's pixels around
// the busiest column in [from, to]. Of lines drawn as fully as the busiest
// one, the highest is taken: it gives the finest resolution.
int LineColumn(const std::vector<int>& counts, int from, int to) {
  int busiest = from;
  for (int x = from; x <= to; ++x)
    if (counts[x] > counts[busiest]) busiest = x;
  int best = busiest;
  for (int x = from; x <= to; ++x)
    if (counts[x] * 10 >= counts[busiest] * 9) best = x;
  double sum = 0, weight = 0;
  for (int x = best - 1; x <= best + 1; ++x) {
    sum += x * counts[x];
    weight += counts[x];
  }
  return static_cast<int>(std::lround(sum / weight));
}

struct Pass {
  double speed_kmh, distance_m, temperature_c;
  int bits;
};

class FlybyEndToEndTest : public ::testing::TestWithParam<Pass> {};

TEST_P(FlybyEndToEndTest, TheTwoClickSpeedMatchesTheGeometryWithinItsResolution) {
  const Pass pass = GetParam();
  FlybyOptions o;
  o.speed_kmh = pass.speed_kmh;
  o.distance_m = pass.distance_m;
  o.temperature_c = pass.temperature_c;
  o.bits = pass.bits;
  o.seed = static_cast<uint32_t>(pass.speed_kmh * 7 + pass.distance_m);

  test::AnalysisRig rig;
  auto& s = rig.state;
  WindowControls& w = rig.w;
  w.SpinEdit1.SetRange(-40, 120);
  w.SpinEdit1.SetValue(static_cast<int>(std::lround(pass.temperature_c * 9 / 5 + 32)));

  rig.Load(flyby::FlybyWav(o));
  rig.Refresh();
  ASSERT_GE(s->FrameIndex, kLate.last_frame);

  // Frame k starts at sample 1 + 4 HopUnits (k - 1); a band is heard at its middle frame.
  const double c = flyby::SoundSpeed(o.temperature_c);
  const double v = o.speed_kmh / 3.6;
  const double t0 = flyby::PassTime(o);
  auto band_time = [&](Band band) {
    const int k = (band.first_frame + band.last_frame) / 2;
    return (4.0 * s->HopUnits * (k - 1) + 512) / o.rate;
  };
  auto heard = [&](double f, Band band) {
    return flyby::HeardFrequency(f, band_time(band), v, o.distance_m, t0, c);
  };
  const double hz_per_column = o.rate / 1024.0;
  auto column_of = [&](double f) { return static_cast<int>(std::lround(10 + f / hz_per_column)); };

  // The strongest line before the passage (the highest of the lines drawn in
  // every frame of the band), and which harmonic it is.
  const auto early = ColumnCounts(rig.bitmap, s->Baseline, kEarly);
  const int upper_x = LineColumn(early, 12, 500);
  const double f0 = flyby::BladePassHz(o);
  const int h = std::max(
      1, static_cast<int>(std::lround((upper_x - 10) * hz_per_column / heard(f0, kEarly))));
  // The same harmonic after the passage.
  const auto late = ColumnCounts(rig.bitmap, s->Baseline, kLate);
  const int expected_lower_x = column_of(heard(h * f0, kLate));
  const int lower_x = LineColumn(late, expected_lower_x - 3, expected_lower_x + 3);

  rig.display.Meter().Image1MouseDown(MouseButton::Left, upper_x);
  rig.display.Meter().Image1MouseDown(MouseButton::Right, lower_x);
  std::smatch match;
  const std::string label = w.Label1.Caption();
  ASSERT_TRUE(
      std::regex_search(label, match, std::regex(R"(/ *([-0-9.]+) KPH \(± *([0-9.]+) KPH\))")))
      << label;
  const double shown = std::stod(match[1]), resolution = std::stod(match[2]);

  // What two frequencies heard at those moments give: v cos(theta), not quite v.
  const double f_up = heard(h * f0, kEarly), f_down = heard(h * f0, kLate);
  const double expected = SoundSpeedKmh(o.temperature_c) * (f_up - f_down) / (f_up + f_down);
  EXPECT_NEAR(shown, expected, resolution)
      << label << "; harmonic " << h << " at columns " << upper_x << " and " << lower_x;
  std::printf(
      "  %5.0f km/h %3.0f m %3.0f C %2d bit: harmonic %2d, shown %7.2f +- %5.2f, "
      "geometry %7.2f, true %7.2f\n",
      pass.speed_kmh, pass.distance_m, pass.temperature_c, pass.bits, h, shown, resolution,
      expected, pass.speed_kmh);
}

INSTANTIATE_TEST_SUITE_P(Passes, FlybyEndToEndTest,
                         ::testing::Values(Pass{50, 10, 0, 16}, Pass{100, 30, 30, 8},
                                           Pass{150, 20, 15, 16}, Pass{150, 10, 30, 8},
                                           Pass{200, 30, 0, 16}, Pass{250, 10, 30, 16},
                                           Pass{300, 30, 0, 8}, Pass{300, 10, 30, 16}));

}  // namespace
}  // namespace sonavel
