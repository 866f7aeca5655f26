// What the measurement must refuse, and what it must still measure, when a
// recording is not the plain pass of its model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "measure/flyby_measurement.h"
#include "support/simulated_recording.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

// A harmonic sound of `seconds` whose fundamental follows `hz(t)` (0: silent
// then), in a little noise.
RecordingSamples Harmonic(double seconds, const std::function<double(double)>& hz) {
  constexpr int kRate = 22050;
  std::mt19937 random(3);
  std::normal_distribution<double> gauss(0.0, 0.01);
  RecordingSamples r;
  r.Reset(1, kRate, RecordingSamples::Precision::Float);
  std::vector<float> samples(static_cast<size_t>(seconds * kRate));
  double phase = 0;
  for (size_t n = 0; n < samples.size(); ++n) {
    const double f = hz(double(n) / kRate);
    phase += 2 * M_PI * f / kRate;
    double s = gauss(random);
    if (f > 0)
      for (int k = 1; k <= 6; ++k) s += 0.1 / k * std::sin(k * phase);
    samples[n] = static_cast<float>(s);
  }
  r.AppendFloat(samples.data(), static_cast<int64_t>(samples.size()));
  return r;
}

MeasureSettings At(double celsius) {
  MeasureSettings s;
  s.temperature_c = celsius;
  return s;
}

// A refusal names its reason; one after a candidate names the candidate too.
void ExpectRefusedWithAReason(const Measurement& m) {
  ASSERT_TRUE(m.passes.empty()) << m.passes[0].speed_ms.value * 3.6 << " km/h";
  EXPECT_NE(m.refusal, Refusal::None);
  if (m.refusal != Refusal::NoFlyBy && m.refusal != Refusal::TooShort) {
    ASSERT_TRUE(m.candidate.has_value());
    EXPECT_EQ(m.candidate->reason, m.refusal);
    EXPECT_GT(m.candidate->approach_hz, m.candidate->recede_hz);
  }
}

TEST(FlyByChecksTest, SoundsThatStepInPitchWithoutPassingAreRefused) {
  struct Case {
    const char* name;
    RecordingSamples recording;
  };
  const Case cases[] = {
      // A line that ends and another, lower, that starts: no tone runs
      // through the change.
      {"a bridged line",
       Harmonic(8, [](double t) { return t < 4     ? 600.0
                                         : t < 4.2 ? 0.0
                                                   : 480.0; })},
      // A call: it glides down by a fifth in a second and stops.
      {"a glide that falls and stops",
       Harmonic(
           6, [](double t) { return t < 2 || t > 4.5 ? 0.0
                                    : t < 3          ? 800 - 160 * (t - 2)
                                                     : 640; })},
      // A jump in pitch no window can follow: two notes.
      {"two notes", Harmonic(6, [](double t) { return t < 3 ? 700.0 : 560.0; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefusedWithAReason(MeasureFlyBys(c.recording, At(15)));
  }
}

TEST(FlyByChecksTest, NeverReportsASpeedBeyondTheSearchedRange) {
  flyby::FlybyOptions o;
  o.speed_kmh = 600;  // beyond the search's 0.85 log step, about 490 km/h
  o.distance_m = 40;
  const Measurement m = MeasureFlyBys(SimulatedRecording(o), At(15));
  for (const FlyByPass& p : m.passes) EXPECT_LT(p.speed_ms.high * 3.6, 500.0);
  if (m.passes.empty()) ExpectRefusedWithAReason(m);
}

TEST(FlyByChecksTest, MeasuresPassesAtTheEdgesOfTheModel) {
  struct Case {
    const char* name;
    flyby::FlybyOptions options;
  };
  flyby::FlybyOptions
      race;  // 245 km/h at 15 m, only 0.7 s recorded after it, the engine speeding up
  race.speed_kmh = 245;
  race.distance_m = 15;
  race.seconds = 2.3;
  race.pass_time_s = 1.6;
  race.rate = 44100;
  race.rpm = 9300;
  race.speedup_per_s = 0.05;
  flyby::FlybyOptions edge;  // the pass a second after the recording starts
  edge.seconds = 6;
  edge.pass_time_s = 1.0;
  flyby::FlybyOptions low;  // a 60 Hz blade tone: harmonics 60 Hz apart
  low.rpm = 1800;
  low.seconds = 10;
  // A fast pass of a 142 Hz tone: its step spans several harmonics, so the
  // approach's series can be joined to the recede's at a wrong numbering.
  flyby::FlybyOptions fast_low;
  fast_low.speed_kmh = 255.9;
  fast_low.distance_m = 25.6;
  fast_low.seconds = 6;
  fast_low.pass_time_s = 3.27;
  fast_low.rate = 44100;
  fast_low.rpm = 4251;
  // A 122 Hz tone drifting down: its harmonics merge in the short window.
  flyby::FlybyOptions drifting_low;
  drifting_low.speed_kmh = 258.5;
  drifting_low.distance_m = 32.8;
  drifting_low.seconds = 5;
  drifting_low.pass_time_s = 2.7;
  drifting_low.rpm = 3660;
  drifting_low.harmonics = 10;
  drifting_low.drift_per_s = -0.0052;
  const Case cases[] = {{"a short recede, the engine speeding up", race},
                        {"a pass near the start", edge},
                        {"a low tone", low},
                        {"a fast pass of a low tone", fast_low},
                        {"a low tone drifting", drifting_low}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Measurement m = MeasureFlyBys(SimulatedRecording(c.options), At(15));
    ASSERT_EQ(m.passes.size(), 1u) << int(m.refusal);
    const Estimate& v = m.passes[0].speed_ms;
    const double truth = c.options.speed_kmh / 3.6;
    EXPECT_LE(v.low, truth);
    EXPECT_GE(v.high, truth);
    EXPECT_NEAR(v.value, truth, 0.05 * truth);
  }
}

TEST(FlyByChecksTest, AWanderingPitchWidensTheIntervalToHoldTheTruth) {
  // 0.6 % rms of wander over about a second moves the tones before and after
  // the pass apart by about as much as a twentieth of the Doppler step.
  int measured = 0;
  for (uint32_t seed : {2u, 3u, 5u}) {
    SCOPED_TRACE(seed);
    flyby::FlybyOptions o;
    o.speed_kmh = 120;
    o.distance_m = 15;
    o.wander_fraction = 0.006;
    o.wander_seconds = 1.0;
    o.seed = seed;
    const Measurement m = MeasureFlyBys(SimulatedRecording(o), At(15));
    if (m.passes.empty()) {
      ExpectRefusedWithAReason(m);
      continue;
    }
    ++measured;
    const Estimate& v = m.passes[0].speed_ms;
    EXPECT_LE(v.low * 3.6, 120.0);
    EXPECT_GE(v.high * 3.6, 120.0);
  }
  EXPECT_GE(measured, 1);
}

TEST(FlyByChecksTest, AnAssumedTemperatureWidensTheInterval) {
  flyby::FlybyOptions o;  // 150 km/h in air of 30 degrees
  o.temperature_c = 30;
  MeasureSettings assumed;
  assumed.temperature_assumed = true;
  const Measurement guessed = MeasureFlyBys(SimulatedRecording(o), assumed);
  const Measurement told = MeasureFlyBys(SimulatedRecording(o), At(30));
  ASSERT_EQ(guessed.passes.size(), 1u);
  ASSERT_EQ(told.passes.size(), 1u);
  const FlyByPass& g = guessed.passes[0];
  EXPECT_TRUE(g.temperature_assumed);
  EXPECT_DOUBLE_EQ(g.temperature_c, 15.0);
  EXPECT_NE(std::find(g.warnings.begin(), g.warnings.end(), PassWarning::TemperatureAssumed),
            g.warnings.end());
  // At 15 degrees the speed reads about 2.6 % low; the guess's interval holds 150.
  EXPECT_LT(g.speed_ms.value * 3.6, 147.0);
  EXPECT_LE(g.speed_ms.low * 3.6, 150.0);
  EXPECT_GE(g.speed_ms.high * 3.6, 150.0);
  const Estimate& t = told.passes[0].speed_ms;
  EXPECT_NEAR(t.value * 3.6, 150.0, 0.5);
  EXPECT_LT((t.high - t.low) * 4, g.speed_ms.high - g.speed_ms.low);
}

TEST(FlyByChecksTest, AHintMeasuresThePassItPointsAt) {
  flyby::FlybyOptions first, second;
  first.seconds = second.seconds = 16;
  first.pass_time_s = 4;
  second.pass_time_s = 12;
  second.speed_kmh = 200;
  second.seed = 2;
  const RecordingSamples r = SimulatedMix(first, second);
  MeasureSettings near = At(15);
  near.near_time_s = 12.5;
  near.near_hz = 300;
  const Measurement m = MeasureFlyBys(r, near);
  ASSERT_EQ(m.passes.size(), 1u) << int(m.refusal);
  EXPECT_NEAR(m.passes[0].speed_ms.value * 3.6, 200, 2.0);
  // A hint where nothing passes finds nothing.
  near.near_time_s = 8;
  ExpectRefusedWithAReason(MeasureFlyBys(r, near));
}

TEST(FlyByChecksTest, ExplainsEveryStage) {
  flyby::FlybyOptions o;
  MeasureSettings settings = At(15);
  settings.explain = true;
  const Measurement m = MeasureFlyBys(SimulatedRecording(o), settings);
  ASSERT_EQ(m.passes.size(), 1u);
  std::string all;
  for (const std::string& line : m.stages) all += line + "\n";
  for (const char* stage :
       {"search:", "candidate at", "tracks:", "fit:", "checks:", "result:", "passed"})
    EXPECT_NE(all.find(stage), std::string::npos) << stage << " in\n" << all;
  EXPECT_TRUE(MeasureFlyBys(SimulatedRecording(o), At(15)).stages.empty());
}

}  // namespace
}  // namespace sonavel
