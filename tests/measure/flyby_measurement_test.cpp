// The automatic measurement against simulated passes: the truth is known.
#include "measure/flyby_measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "physics/sound_physics.h"
#include "support/simulated_recording.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

TEST(FlyByMeasurementTest, MeasuresASimulatedPass) {
  struct Case {
    double kmh, distance, celsius, seconds, rpm;
    int rate;
  };
  const Case cases[] = {
      {150, 20, 15, 8, 9000, 22050},
      {60, 10, 25, 10, 6000, 48000},
      {300, 30, 0, 8, 12000, 44100},
      {100, 60, 30, 12, 9000, 22050},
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
    const Measurement m = MeasureFlyBys(SimulatedRecording(o), settings);
    ASSERT_EQ(m.passes.size(), 1u) << int(m.refusal);
    const FlyByPass& p = m.passes[0];
    const double v = c.kmh / 3.6;
    std::printf(
        "v %.3f [%.3f %.3f] truth %.3f  d %.2f [%.2f %.2f]  t0 %.3f  f0 %.2f  points %zu harmonics "
        "%zu warnings %zu\n",
        p.speed_ms.value, p.speed_ms.low, p.speed_ms.high, v, p.distance_m.value, p.distance_m.low,
        p.distance_m.high, p.time_s.value, p.f0_hz.value, p.points.size(), p.harmonics.size(),
        p.warnings.size());
    EXPECT_NEAR(p.speed_ms.value, v, 0.01 * v);
    EXPECT_LE(p.speed_ms.low, v);
    EXPECT_GE(p.speed_ms.high, v);
  }
}

// A recording of `seconds` at `rate` from a function of time.
template <typename Signal>
RecordingSamples Made(double seconds, int rate, Signal signal) {
  RecordingSamples r;
  r.Reset(1, rate, RecordingSamples::Precision::Float);
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  for (size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(signal(double(n) / rate, n));
  r.AppendFloat(samples.data(), static_cast<int64_t>(samples.size()));
  return r;
}

TEST(FlyByMeasurementTest, RefusesRecordingsWithoutAFlyBy) {
  std::mt19937 random(7);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const double two_pi = 2 * M_PI;
  struct Case {
    const char* name;
    std::function<double(double, size_t)> signal;
  };
  double phase = 0.0;
  const Case cases[] = {
      {"noise", [&](double, size_t) { return 0.1 * gauss(random); }},
      {"steady harmonic tones",
       [&](double t, size_t) {
         double s = 0.05 * gauss(random);
         for (int k = 1; k <= 8; ++k) s += 0.1 / k * std::sin(two_pi * 220 * k * t + k);
         return s;
       }},
      {"a tone gliding down one way",
       [&](double, size_t n) {
         const double t = double(n) / 22050;
         const double f = 900 * (1 - 0.025 * t);  // 25 % over ten seconds
         phase += two_pi * f / 22050;
         double s = 0.05 * gauss(random);
         for (int k = 1; k <= 5; ++k) s += 0.1 / k * std::sin(k * phase);
         return s;
       }},
      {"tyre roar: noise swelling and fading",
       [&](double t, size_t) {
         const double swell = std::exp(-std::pow((t - 5) / 1.5, 2));
         return (0.02 + 0.3 * swell) * gauss(random);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    phase = 0.0;
    const Measurement m = MeasureFlyBys(Made(10, 22050, c.signal), MeasureSettings{});
    ASSERT_TRUE(m.passes.empty()) << m.passes[0].speed_ms.value * 3.6 << " km/h";
    // Refused by the search, or by a check that names the candidate it rejected.
    EXPECT_NE(m.refusal, Refusal::None);
    EXPECT_NE(m.refusal, Refusal::TooShort);
    EXPECT_EQ(m.candidate.has_value(), m.refusal != Refusal::NoFlyBy);
  }
  EXPECT_EQ(MeasureFlyBys(Made(0.5, 22050, [](double, size_t) { return 0.0; }), {}).refusal,
            Refusal::TooShort);
}

TEST(FlyByMeasurementTest, MeasuresTwoPassesInOneRecording) {
  flyby::FlybyOptions first, second;
  first.seconds = second.seconds = 16;
  first.pass_time_s = 4;
  second.pass_time_s = 12;
  first.speed_kmh = 120;
  second.speed_kmh = 200;
  second.seed = 2;
  second.background = first.background = 0.005;
  const RecordingSamples r = SimulatedMix(first, second);
  MeasureSettings settings;
  const Measurement m = MeasureFlyBys(r, settings);
  ASSERT_EQ(m.passes.size(), 2u);
  EXPECT_NEAR(m.passes[0].speed_ms.value * 3.6, 120, 1.2);
  EXPECT_NEAR(m.passes[1].speed_ms.value * 3.6, 200, 2.0);
  EXPECT_NEAR(m.passes[0].time_s.value, 4, 0.1);
  EXPECT_NEAR(m.passes[1].time_s.value, 12, 0.1);
}

// Two microphones half a wavelength of the blade tone apart along the path
// of its sound: they hear its odd harmonics in opposite phase and its even
// ones in phase. Their mixed samples hold the even harmonics alone, so a sum
// of the channels would take 600 Hz for the fundamental.
TEST(FlyByMeasurementTest, TonesTheChannelsHearInOppositePhaseAreKept) {
  constexpr int kRate = 22050;
  constexpr double kSeconds = 10, kSpeed = 150 / 3.6, kDistance = 20, kBladeHz = 300;
  const double c = SoundSpeedMs(15);
  std::mt19937 random(5);
  std::normal_distribution<double> gauss(0.0, 0.003);
  RecordingSamples r;
  r.Reset(2, kRate, RecordingSamples::Precision::Float);
  std::vector<float> frames;
  for (int n = 0; n < kSeconds * kRate; ++n) {
    const double u = EmissionOffset(double(n) / kRate - kSeconds / 2, kSpeed, kDistance, c);
    const double fade = kDistance / std::hypot(kDistance, kSpeed * u);
    double even = 0, odd = 0;
    for (int k = 1; k <= 6; ++k)
      (k % 2 == 0 ? even : odd) += 0.2 / k * fade * std::sin(2 * M_PI * k * kBladeHz * u + k);
    frames.push_back(static_cast<float>(even + odd + gauss(random)));
    frames.push_back(static_cast<float>(even - odd + gauss(random)));
  }
  r.AppendFloat(frames.data(), static_cast<int64_t>(frames.size() / 2));
  MeasureSettings settings;
  settings.temperature_c = 15;
  const Measurement m = MeasureFlyBys(r, settings);
  ASSERT_EQ(m.passes.size(), 1u) << int(m.refusal);
  EXPECT_NEAR(m.passes[0].f0_hz.value, kBladeHz, 1.0);
  EXPECT_NEAR(m.passes[0].speed_ms.value, kSpeed, 0.01 * kSpeed);
}

// A pass is tracked over its own stretch of the recording: more sound after
// it, here background noise, changes nothing of its result.
TEST(FlyByMeasurementTest, APassReadsTheSameInALongerRecording) {
  flyby::FlybyOptions o;
  o.seconds = 30;
  const RecordingSamples alone = SimulatedRecording(o);
  const std::vector<double> pass = flyby::Simulate(o)[0];
  std::vector<float> samples(pass.begin(), pass.end());
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.0f, static_cast<float>(o.background));
  for (int n = 0; n < 30 * o.rate; ++n) samples.push_back(noise(random));
  RecordingSamples longer;
  longer.Reset(1, o.rate, RecordingSamples::Precision::Float);
  longer.AppendFloat(samples.data(), static_cast<int64_t>(samples.size()));

  const Measurement short_one = MeasureFlyBys(alone, {});
  const Measurement long_one = MeasureFlyBys(longer, {});
  ASSERT_EQ(short_one.passes.size(), 1u) << int(short_one.refusal);
  ASSERT_EQ(long_one.passes.size(), 1u) << int(long_one.refusal);
  const FlyByPass &a = short_one.passes[0], &b = long_one.passes[0];
  EXPECT_EQ(a.speed_ms.value, b.speed_ms.value);
  EXPECT_EQ(a.speed_ms.low, b.speed_ms.low);
  EXPECT_EQ(a.speed_ms.high, b.speed_ms.high);
  EXPECT_EQ(a.points.size(), b.points.size());
}

TEST(FlyByMeasurementTest, StopsWhenAskedTo) {
  flyby::FlybyOptions o;
  int calls = 0;
  const Measurement m =
      MeasureFlyBys(SimulatedRecording(o), {}, [&](double) { return ++calls < 3; });
  EXPECT_EQ(m.refusal, Refusal::Cancelled);
  EXPECT_TRUE(m.passes.empty());
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace sonavel
