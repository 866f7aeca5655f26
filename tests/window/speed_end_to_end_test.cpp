// Passing sources through the whole chain: reader, refresh in the 2D view at
// N = 1024 with the default detector, two clicks on one tone's line before
// and after the passage, and the speed label. The speed expected is the one
// the recording was made with, the source's v cos(theta) at the clicked
// frames, so nothing of the meter's own arithmetic is reused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <ostream>
#include <random>
#include <regex>
#include <string>

#include "app/window/display.h"
#include "support/analysis_rig.h"
#include "support/wav_builder.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

// The textbook speed of sound in air, in metres per second. The meter's own,
// 20.03 sqrt(T + 273.15), differs from it by under 0.1%: far less than the
// one column of resolution the test allows.
double TextbookSoundSpeed(double celsius) { return 331.3 * std::sqrt(1 + celsius / 273.15); }

struct Band {
  int first_frame, last_frame;
};
constexpr Band kEarly{15, 45};
constexpr Band kLate{155, 185};

// A recording and the truth about it.
struct Recording {
  std::vector<uint8_t> wav;
  int rate = 0;
  double tone_hz = 0;  // the lowest tone the source emits; any others are its multiples
  // The frequency heard at time t of a tone emitted at f.
  std::function<double(double f, double t)> heard;
  // The cosine of the angle between the source's path and its line to the
  // microphone, when it emitted the sound heard at time t: 1 head-on, -1 going away.
  std::function<double(double t)> cos_theta;
};

enum class Source { HeadOn, Flyby };

struct Pass {
  Source source;
  double speed_kmh, distance_m, temperature_c;
  int bits;
};

std::string NameOf(const Pass& p) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%.0fkmh%.0fm%.0fC%dbit",
                p.source == Source::HeadOn ? "HeadOn" : "Flyby", p.speed_kmh, p.distance_m,
                p.temperature_c, p.bits);
  return name;
}
void PrintTo(const Pass& p, std::ostream* out) { *out << NameOf(p); }

// A source flying straight through the microphone, heard at f0 / (1 - v/c)
// for the first half of 3 s and at f0 / (1 + v/c) for the second, with hiss;
// 16 bits.
Recording HeadOnRecording(const Pass& pass) {
  const double f0 = 2750, v = pass.speed_kmh / 3.6, c = TextbookSoundSpeed(pass.temperature_c);
  const int rate = 44100, total = 3 * rate;
  const double half_s = total / 2 / static_cast<double>(rate);
  Recording r;
  r.rate = rate;
  r.tone_hz = f0;
  r.heard = [=](double f, double t) { return t < half_s ? f / (1 - v / c) : f / (1 + v / c); };
  r.cos_theta = [=](double t) { return t < half_s ? 1.0 : -1.0; };

  std::mt19937 rng(11);
  std::normal_distribution<double> hiss(0.0, 300.0);
  std::vector<int16_t> samples;
  double phase = 0;
  for (int i = 0; i < total; ++i) {
    phase += 2 * std::numbers::pi * r.heard(f0, static_cast<double>(i) / rate) / rate;
    samples.push_back(static_cast<int16_t>(std::lround(8000 * std::sin(phase) + hiss(rng))));
  }
  r.wav = test::WavBuilder().Pcm(1, rate, 16).Data(test::Int16Samples(samples)).Bytes();
  return r;
}

// The simulator's propeller passing at the closest distance given.
Recording FlybyRecording(const Pass& pass) {
  flyby::FlybyOptions o;
  o.speed_kmh = pass.speed_kmh;
  o.distance_m = pass.distance_m;
  o.temperature_c = pass.temperature_c;
  o.bits = pass.bits;
  o.seed = static_cast<uint32_t>(pass.speed_kmh * 7 + pass.distance_m);
  const double v = o.speed_kmh / 3.6, d = o.distance_m, t0 = flyby::PassTime(o);
  const double c = flyby::SoundSpeed(o.temperature_c);  // the simulator's air
  Recording r;
  r.wav = flyby::FlybyWav(o);
  r.rate = o.rate;
  r.tone_hz = flyby::BladePassHz(o);
  r.heard = [=](double f, double t) { return flyby::HeardFrequency(f, t, v, d, t0, c); };
  r.cos_theta = [=](double t) {
    const double ahead = -v * (flyby::EmissionTime(t, v, d, t0, c) - t0);  // along the path
    return ahead / std::hypot(ahead, d);
  };
  return r;
}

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

class SpeedEndToEndTest : public ::testing::TestWithParam<Pass> {};

TEST_P(SpeedEndToEndTest, TheTwoClickSpeedIsTheSourcesWithinOneColumn) {
  const Pass pass = GetParam();
  const Recording r = pass.source == Source::HeadOn ? HeadOnRecording(pass) : FlybyRecording(pass);

  test::AnalysisRig rig;
  auto& s = rig.state;
  WindowControls& w = rig.w;
  w.SpinEdit1.SetRange(-40, 120);
  w.SpinEdit1.SetValue(static_cast<int>(std::lround(pass.temperature_c * 9 / 5 + 32)));
  rig.Load(r.wav);
  rig.Refresh();
  ASSERT_GE(s->FrameIndex, kLate.last_frame);

  // Frame k starts at sample 1 + 4 HopUnits (k - 1); a band is heard at the
  // middle of its middle frame.
  auto band_time = [&](Band band) {
    const int k = (band.first_frame + band.last_frame) / 2;
    return (4.0 * s->HopUnits * (k - 1) + 512) / r.rate;
  };
  const double t_early = band_time(kEarly), t_late = band_time(kLate);
  // At the design size one column is one bin, and the scale starts at column 10.
  const double hz_per_column = r.rate / 1024.0;
  auto column_of = [&](double f) { return static_cast<int>(std::lround(10 + f / hz_per_column)); };

  // The strongest line before the passage (the highest of the lines drawn in
  // every frame of the band), which multiple of the tone it is, and the same
  // one after the passage.
  const int upper_x = LineColumn(ColumnCounts(rig.bitmap, s->Baseline, kEarly), 12, 500);
  const int h = std::max(1, static_cast<int>(std::lround((upper_x - 10) * hz_per_column /
                                                         r.heard(r.tone_hz, t_early))));
  const double f_up = r.heard(h * r.tone_hz, t_early), f_down = r.heard(h * r.tone_hz, t_late);
  const int expected_lower_x = column_of(f_down);
  const int lower_x = LineColumn(ColumnCounts(rig.bitmap, s->Baseline, kLate), expected_lower_x - 3,
                                 expected_lower_x + 3);

  rig.display.Meter().Image1MouseDown(MouseButton::Left, upper_x);
  rig.display.Meter().Image1MouseDown(MouseButton::Right, lower_x);
  std::smatch match;
  const std::string label = w.Label1.Caption();
  ASSERT_TRUE(
      std::regex_search(label, match, std::regex(R"(/ *([-0-9.]+) KPH \(± *[0-9.]+ KPH\))")))
      << label;
  const double shown = std::stod(match[1]);

  // The mean of the speeds toward the microphone before and away from it after.
  const double expected = pass.speed_kmh * (r.cos_theta(t_early) - r.cos_theta(t_late)) / 2;
  // What one column of difference between the clicks is worth.
  const double one_column =
      3.6 * TextbookSoundSpeed(pass.temperature_c) * hz_per_column / (f_up + f_down);
  EXPECT_NEAR(shown, expected, one_column)
      << label << "; harmonic " << h << " at columns " << upper_x << " and " << lower_x;
  std::printf(
      "  %5.0f km/h %3.0f m %3.0f C %2d bit: harmonic %2d, shown %7.2f, expected %7.2f +- %5.2f\n",
      pass.speed_kmh, pass.distance_m, pass.temperature_c, pass.bits, h, shown, expected,
      one_column);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, SpeedEndToEndTest,
    ::testing::Values(Pass{Source::HeadOn, 100, 0, 20, 16}, Pass{Source::Flyby, 50, 10, 0, 16},
                      Pass{Source::Flyby, 100, 30, 30, 8}, Pass{Source::Flyby, 150, 20, 15, 16},
                      Pass{Source::Flyby, 150, 10, 30, 8}, Pass{Source::Flyby, 200, 30, 0, 16},
                      Pass{Source::Flyby, 250, 10, 30, 16}, Pass{Source::Flyby, 300, 30, 0, 8},
                      Pass{Source::Flyby, 300, 10, 30, 16}),
    [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace sonavel
