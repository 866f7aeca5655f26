// The automatic measurement against simulated passes: the truth is known.
#include "measure/flyby_measurement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

RecordingSamples Recording(const flyby::FlybyOptions& o) {
  const auto channels = flyby::Simulate(o);
  RecordingSamples r;
  r.Reset(o.channels, o.rate, RecordingSamples::Precision::Float);
  std::vector<float> frames;
  for (size_t n = 0; n < channels[0].size(); ++n)
    for (const auto& channel : channels) frames.push_back(static_cast<float>(channel[n]));
  r.AppendFloat(frames.data(), static_cast<int64_t>(channels[0].size()));
  return r;
}

TEST(FlyByMeasurementTest, MeasuresASimulatedPass) {
  struct Case {
    double kmh, distance, celsius, seconds, rpm;
    int rate;
  };
  const Case cases[] = {
      {150, 20, 15, 8, 9000, 22050},  {60, 10, 25, 10, 6000, 48000},
      {300, 30, 0, 8, 12000, 44100},  {100, 60, 30, 12, 9000, 22050},
  };
  for (const Case& c : cases) {
    flyby::FlybyOptions o;
    o.speed_kmh = c.kmh;
    o.distance_m = c.distance;
    o.temperature_c = c.celsius;
    o.seconds = c.seconds;
    o.rpm = c.rpm;
    o.rate = c.rate;
    SCOPED_TRACE(testing::Message() << c.kmh << " km/h at " << c.distance << " m");
    MeasureSettings settings;
    settings.temperature_c = c.celsius;
    const Measurement m = MeasureFlyBys(Recording(o), settings);
    ASSERT_EQ(m.passes.size(), 1u) << int(m.refusal);
    const FlyByPass& p = m.passes[0];
    const double v = c.kmh / 3.6;
    std::printf("v %.3f [%.3f %.3f] truth %.3f  d %.2f [%.2f %.2f]  t0 %.3f  f0 %.2f  points %zu harmonics %zu warnings %zu\n",
                p.speed_ms.value, p.speed_ms.low, p.speed_ms.high, v, p.distance_m.value,
                p.distance_m.low, p.distance_m.high, p.time_s.value, p.f0_hz.value,
                p.points.size(), p.harmonics.size(), p.warnings.size());
    EXPECT_NEAR(p.speed_ms.value, v, 0.01 * v);
    EXPECT_LE(p.speed_ms.low, v);
    EXPECT_GE(p.speed_ms.high, v);
  }
}

}  // namespace
}  // namespace sonavel
