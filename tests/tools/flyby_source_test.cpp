// A recorded sound moved past the microphone and a recorded background mixed
// in: a pure sine stands for the recording, so that what the microphone hears
// can be measured from the samples and compared with the pass's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "tools/flyby_simulator.h"
#include "tools/flyby_sound.h"
#include "tools/tone_measure.h"

namespace sonavel::flyby {
namespace {

using test::CrossingFrequency;
using test::ToneAmplitude;

std::shared_ptr<const Sound> Sine(double hz, int rate, double seconds) {
  auto sound = std::make_shared<Sound>();
  sound->rate = rate;
  sound->samples.resize(static_cast<size_t>(seconds * rate));
  for (size_t n = 0; n < sound->samples.size(); ++n)
    sound->samples[n] = 0.3 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / rate);
  return sound;
}

std::shared_ptr<const Sound> WhiteNoise(int rate, double seconds, uint32_t seed) {
  auto sound = std::make_shared<Sound>();
  sound->rate = rate;
  std::mt19937 engine(seed);
  std::normal_distribution<double> gauss(0, 0.2);
  sound->samples.resize(static_cast<size_t>(seconds * rate));
  for (double& x : sound->samples) x = gauss(engine);
  return sound;
}

double Plain(const FlybyOptions& o, double hz, double t) {
  return HeardFrequency(hz, t, o.speed_kmh / 3.6, o.distance_m, PassTime(o),
                        SoundSpeed(o.temperature_c));
}

TEST(FlybySourceTest, ASoundReaderReadsASineBetweenItsSamplesAndAcrossItsLoop) {
  // A 437 Hz sine at 8 kHz, 1 s long (no whole number of periods): between
  // samples the cubic stays within a small part of its amplitude; at the
  // loop's seams no step is larger than the sine's own between two samples.
  Sound sound = *Sine(437, 8000, 1);
  const SoundReader reader(sound, 8000);  // no filter
  const double rms = 0.3 / std::sqrt(2.0);
  double worst = 0, largest_step = 0, previous = reader.At(0);
  for (int k = 1; k < 3 * 16000; ++k) {
    const double t = k / 16000.0;
    const double x = reader.At(t);
    if (t > 0.1 && t < 0.85)  // between the seams
      worst = std::max(worst, std::fabs(x - std::sin(2 * std::numbers::pi * 437 * t) * 0.3 / rms));
    largest_step = std::max(largest_step, std::fabs(x - previous));
    previous = x;
  }
  EXPECT_LT(worst, 0.01);
  // The sine of rms 1 moves at most 2 pi 440 / 16000 * sqrt 2 per half sample.
  EXPECT_LT(largest_step, 1.1 * 2 * std::numbers::pi * 437 / 16000 * std::sqrt(2.0));
}

TEST(FlybySourceTest, ALowPassKeepsThePassBandAndTakesTheStopBand) {
  // A 2 kHz low-pass at 8 kHz: flat well inside, a short transition.
  struct Case {
    double hz, gain, tolerance;
  };
  const Case cases[] = {{300, 1, 0.003}, {1500, 1, 0.01}, {2600, 0, 0.003}, {3500, 0, 0.001}};
  for (const Case& c : cases) {
    const Sound sine = *Sine(c.hz, 8000, 1);
    const auto y = LowPass(sine.samples, 8000, 2000);
    EXPECT_NEAR(ToneAmplitude(y, 8000, 0.5, 0.5, c.hz) / 0.3, c.gain, c.tolerance) << c.hz << " Hz";
  }
}

TEST(FlybySourceTest, ARecordedSineCarriesTheDopplerShiftOfThePass) {
  // A 500 Hz sine recorded at one rate moved past the microphone at another:
  // 150 km/h at 20 m, closest at 3 s of 6. Its frequency before and after the
  // pass, and the level at the closest approach, as for the blade tone.
  struct Case {
    int source_rate, rate;
    double speed_kmh;
  };
  const Case cases[] = {
      {16000, 16000, 150}, {11025, 16000, 150}, {44100, 16000, 250}, {16000, 8000, 90}};
  for (const Case& c : cases) {
    FlybyOptions o;
    o.source = Sine(500, c.source_rate, 8);
    o.rate = c.rate;
    o.speed_kmh = c.speed_kmh;
    o.seconds = 6;
    o.background = 0;
    const auto x = Simulate(o).front();
    for (double t : {0.5, 5.5}) {
      EXPECT_NEAR(CrossingFrequency(x, o.rate, t - 0.1, t + 0.1), Plain(o, 500, t), 0.15)
          << c.source_rate << " into " << c.rate << " at " << t << " s";
    }
    const double closest = PassTime(o) + o.distance_m / SoundSpeed(o.temperature_c);
    EXPECT_NEAR(ToneAmplitude(x, o.rate, closest, 0.04, 500), BladeToneAmplitude(o),
                0.03 * BladeToneAmplitude(o))
        << c.source_rate << " into " << c.rate;
  }
}

TEST(FlybySourceTest, TheSourceStartsWhereAskedAtTheLevelAsked) {
  // A sound that is silent for its first second, then a 700 Hz sine: started
  // at 1 s it is heard from the beginning, at --source-level rms at the
  // closest approach.
  auto sound = std::make_shared<Sound>(*Sine(700, 16000, 6));
  for (int n = 0; n < 16000; ++n) sound->samples[n] = 0;
  FlybyOptions o;
  o.source = sound;
  o.rate = 16000;
  o.seconds = 3;
  o.background = 0;
  o.source_level = 0.05;
  const double closest = PassTime(o) + o.distance_m / SoundSpeed(o.temperature_c);
  const double heard = Plain(o, 700, closest);
  const auto late = Simulate(o).front();
  o.source_start_s = 1;
  const auto started = Simulate(o).front();
  // The sound's rms counts its silence: the sine's amplitude is sqrt 2
  // over the root of the share it fills.
  const double amplitude = 0.05 * std::sqrt(2.0) / std::sqrt(5.0 / 6.0);
  EXPECT_NEAR(ToneAmplitude(started, o.rate, closest, 0.04, heard), amplitude, 0.03 * amplitude);
  const double v = o.speed_kmh / 3.6, c = SoundSpeed(o.temperature_c);
  const double r = PathLength(EmissionTime(0.3, v, 20, PassTime(o), c), v, 20, PassTime(o));
  EXPECT_NEAR(ToneAmplitude(started, o.rate, 0.3, 0.1, Plain(o, 700, 0.3)), amplitude * 20 / r,
              0.1 * amplitude * 20 / r);
  // Without the start, the silence is heard first.
  EXPECT_LT(ToneAmplitude(late, o.rate, 0.3, 0.1, Plain(o, 700, 0.3)), 0.01 * amplitude);
}

TEST(FlybySourceTest, TheBackgroundLiesAtTheAskedRatioBelowThePass) {
  // The same pass with and without a recorded white-noise background: the
  // difference is the background, its power the asked ratio below the pass's.
  struct Case {
    double snr_db;
    int background_rate;
    bool source;
  };
  const Case cases[] = {{20, 11025, false}, {0, 44100, false}, {-3, 16000, true}};
  for (const Case& c : cases) {
    FlybyOptions o;
    o.rate = 16000;
    o.seconds = 3;
    o.background = 0;
    if (c.source) o.source = Sine(400, 16000, 2);
    const auto pass = Simulate(o).front();
    o.background_sound = WhiteNoise(c.background_rate, 1.3, 7);
    o.snr_db = c.snr_db;
    const auto mixed = Simulate(o).front();
    double pass_power = 0, background_power = 0;
    for (size_t n = 0; n < pass.size(); ++n) {
      ASSERT_LT(std::fabs(mixed[n]), 1.0) << "clipped";
      pass_power += pass[n] * pass[n];
      background_power += (mixed[n] - pass[n]) * (mixed[n] - pass[n]);
    }
    EXPECT_NEAR(10 * std::log10(pass_power / background_power), c.snr_db, 0.5) << c.snr_db;
  }
}

}  // namespace
}  // namespace sonavel::flyby
