// A measured pass moved to another temperature against a fresh measurement
// at that temperature: the rescaling is exact up to the fit's own tolerance.
#include "measure/pass_temperature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "measure/measure_tuning.h"
#include "physics/sound_physics.h"
#include "support/simulated_recording.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

MeasureSettings At(double celsius, bool assumed) {
  MeasureSettings settings;
  settings.temperature_c = celsius;
  settings.temperature_assumed = assumed;
  return settings;
}

bool Warns(const FlyByPass& pass, PassWarning warning) {
  return std::find(pass.warnings.begin(), pass.warnings.end(), warning) != pass.warnings.end();
}

void ExpectNear(const Estimate& moved, const Estimate& fresh, double relative, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(moved.value, fresh.value, relative * fresh.value);
  EXPECT_NEAR(moved.low, fresh.low, relative * fresh.value);
  EXPECT_NEAR(moved.high, fresh.high, relative * fresh.value);
}

TEST(PassTemperatureTest, TheRescaledPassIsAFreshMeasurementAtTheNewTemperature) {
  // A fly-by at 150 km/h, closest 20 m at 4 s, 300 Hz blade tone, in air of 15 °C.
  const RecordingSamples recording = SimulatedRecording(flyby::FlybyOptions{});
  struct Case {
    const char* name;
    MeasureSettings from, to;
  };
  const Case cases[] = {
      {"given 15 °C to given 35 °C", At(15, false), At(35, false)},
      {"given 22 °C to given -10 °C", At(22, false), At(-10, false)},
      {"assumed to given 30 °C", At(22, true), At(30, false)},
      {"given 0 °C to assumed", At(0, false), At(30, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Measurement before = MeasureFlyBys(recording, c.from);
    const Measurement fresh = MeasureFlyBys(recording, c.to);
    ASSERT_EQ(before.passes.size(), 1u);
    ASSERT_EQ(fresh.passes.size(), 1u);
    const FlyByPass moved = AtTemperature(before, c.to).passes[0];
    const FlyByPass& want = fresh.passes[0];

    // The speed moves as the speed of sound does, a few percent here.
    EXPECT_GT(std::abs(moved.speed_ms.value / before.passes[0].speed_ms.value - 1), 0.02);
    ExpectNear(moved.speed_ms, want.speed_ms, 2e-4, "speed");
    ExpectNear(moved.distance_m, want.distance_m, 2e-3, "distance");
    EXPECT_NEAR(moved.time_s.value, want.time_s.value, 1e-3);
    EXPECT_NEAR(moved.f0_hz.value, want.f0_hz.value, 1e-3);
    EXPECT_DOUBLE_EQ(moved.sound_speed_ms, want.sound_speed_ms);
    EXPECT_DOUBLE_EQ(moved.temperature_c, want.temperature_c);
    EXPECT_EQ(moved.temperature_assumed, want.temperature_assumed);
    EXPECT_EQ(Warns(moved, PassWarning::TemperatureAssumed), c.to.temperature_assumed);
    // The curve heard is the same one.
    for (double t : {2.0, 3.9, 4.1, 6.0})
      EXPECT_NEAR(moved.HeardHz(1, t), before.passes[0].HeardHz(1, t), 1e-6 * moved.HeardHz(1, t));
  }
}

TEST(PassTemperatureTest, OnlyTheTemperaturesShareOfTheIntervalChanges) {
  FlyByPass pass;
  pass.sound_speed_ms = SoundSpeedMs(15);
  pass.temperature_c = 15;
  pass.speed_ms = {40, 39, 41};
  pass.speed_but_temperature_ms = {40, 39.5, 40.5};
  pass.distance_m = {20, 19, 21};
  pass.warnings = {PassWarning::TemperatureAssumed, PassWarning::EdgeOfSound};
  const double k = SoundSpeedMs(30) / SoundSpeedMs(15);
  struct Case {
    const char* name;
    bool assumed;
    double celsius;  // what the pass is taken at
    double sd_c;     // the temperature's uncertainty
  };
  const Case cases[] = {
      {"given", false, 30, kTuning.given_temperature_sd_c},
      {"assumed", true, kTuning.assumed_temperature_c, kTuning.assumed_temperature_sd_c},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FlyByPass moved = AtTemperature(pass, At(30, c.assumed));
    const double scale = SoundSpeedMs(c.celsius) / SoundSpeedMs(15);
    const double v = 40 * scale;
    const double half = std::hypot(0.5 * scale, 1.959964 * v * c.sd_c / (2 * (273.15 + c.celsius)));
    EXPECT_DOUBLE_EQ(moved.speed_ms.value, v);
    EXPECT_NEAR(moved.speed_ms.low, v - half, 1e-12);
    EXPECT_NEAR(moved.speed_ms.high, v + half, 1e-12);
    EXPECT_DOUBLE_EQ(moved.distance_m.high, 21 * scale);
    EXPECT_EQ(Warns(moved, PassWarning::TemperatureAssumed), c.assumed);
    EXPECT_TRUE(Warns(moved, PassWarning::EdgeOfSound));
  }
  // Another pitch model's interval reaches beyond the pass's: it still bounds it.
  pass.other_models_ms = {{41, 40, 43}};
  const FlyByPass moved = AtTemperature(pass, At(30, false));
  EXPECT_DOUBLE_EQ(moved.speed_ms.high, 43 * k);
}

}  // namespace
}  // namespace sonavel
