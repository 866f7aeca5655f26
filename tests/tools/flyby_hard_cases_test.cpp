// The simulator's harder recordings, measured from their samples and compared
// with the geometry of the pass: a drifting engine, a ground reflection, air
// absorption, steady tones, a second source, a second pass, passes at the
// ends of the clip and strong noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "tools/flyby_simulator.h"
#include "tools/tone_measure.h"

namespace sonavel::flyby {
namespace {

using test::CrossingFrequency;
using test::PeakFrequency;
using test::Rms;
using test::ToneAmplitude;

// The blade tone alone: one harmonic, no noise.
FlybyOptions PureTone(int rate = 22050) {
  FlybyOptions o;
  o.harmonics = 1;
  o.engine_noise = 0;
  o.background = 0;
  o.rate = rate;
  return o;
}

double Speed(const FlybyOptions& o) { return o.speed_kmh / 3.6; }
double Sound(const FlybyOptions& o) { return SoundSpeed(o.temperature_c); }

// The time the sound sent at the closest approach arrives.
double ClosestHeard(const FlybyOptions& o) { return PassTime(o) + o.distance_m / Sound(o); }

// The heard frequency of harmonic h of a series at `hz` on the direct path.
double Heard(const FlybyOptions& o, double hz, double t, double pass_time) {
  return HeardFrequency(hz, t, Speed(o), o.distance_m, pass_time, Sound(o), o.drift_per_s);
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FlybyHardCasesTest, EveryHarderCaseLeftOffWritesTheDemoByteForByte) {
  // samples/demo.wav was made with the defaults.
  const std::vector<uint8_t> demo = FileBytes(SONAVEL_DEMO);
  ASSERT_EQ(demo.size(), 44u + 8u * 22050u * 2u);
  struct Case {
    const char* name;
    FlybyOptions options;
  };
  const Case cases[] = {
      {"the defaults", {}},
      {"heights without a ground", {.mic_height_m = 4, .source_height_m = 60}},
      {"a second source's level without its frequency", {.second_source_level = 3}},
      {"a second pass before the start", {.second_pass_time_s = -2}},
  };
  for (const Case& c : cases) EXPECT_TRUE(FlybyWav(c.options) == demo) << c.name;
}

TEST(FlybyHardCasesTest, TheDriftPivotsOnTheClosestApproach) {
  const FlybyOptions o = PureTone();
  for (double drift : {-0.3, -0.02, 0.02, 0.3}) {
    // The sound sent at the closest approach: no Doppler, no drift yet.
    EXPECT_NEAR(
        HeardFrequency(300, ClosestHeard(o), Speed(o), o.distance_m, PassTime(o), Sound(o), drift),
        300, 1e-9)
        << drift;
    // Sent 2 s after it, heard at the receding Doppler factor.
    const double t = PassTime(o) + 2 +
                     PathLength(PassTime(o) + 2, Speed(o), o.distance_m, PassTime(o)) / Sound(o);
    const double along = Speed(o) * 2, r = std::hypot(o.distance_m, along);
    EXPECT_NEAR(HeardFrequency(300, t, Speed(o), o.distance_m, PassTime(o), Sound(o), drift),
                300 * (1 + 2 * drift) / (1 + Speed(o) / Sound(o) * along / r), 1e-6)
        << drift;
  }
}

TEST(FlybyHardCasesTest, TheHeardFrequencyFollowsTheDriftingEngine) {
  // A 300 Hz blade tone at 150 km/h and 20 m, closest at 4 s; the engine
  // speeds up or slows down by 2 % per second. Each time counts 0.1 s of
  // zero crossings.
  const double times[] = {0.6, 2.0, 3.5, 4.06, 4.6, 6.0, 7.4};
  for (double drift : {0.02, -0.02}) {
    FlybyOptions o = PureTone(44100);
    o.drift_per_s = drift;
    const auto x = Simulate(o).front();
    for (double t : times) {
      const double measured = CrossingFrequency(x, o.rate, t - 0.05, t + 0.05);
      EXPECT_NEAR(measured, Heard(o, BladePassHz(o), t, PassTime(o)), 0.3)
          << "drift " << drift << " at " << t << " s (a steady engine: "
          << HeardFrequency(BladePassHz(o), t, Speed(o), o.distance_m, PassTime(o), Sound(o))
          << " Hz)";
    }
  }
}

TEST(FlybyHardCasesTest, AGroundReflectionMakesTheFringesOfItsPathDifference) {
  // A 600 Hz tone at 20 m, flying 10 m above the ground, the microphone 1.5
  // m above it. Each window's level with the ground, over its level without,
  // is |1 + R (r / r') e^(i 2 pi f (tau' - tau))|, up to one scale for the
  // whole pass; r', tau' belong to the mirror source below the ground.
  struct Case {
    double reflection, mic_height, source_height;
  };
  const Case cases[] = {{0.7, 1.5, 10}, {-0.5, 1.5, 10}, {0.9, 2, 15}, {1.0, 0, 10}};
  for (const Case& c : cases) {
    FlybyOptions o = PureTone();
    o.rpm = 18000;
    o.mic_height_m = c.mic_height;
    o.source_height_m = c.source_height;
    const auto off = Simulate(o).front();
    o.reflection = c.reflection;
    const auto on = Simulate(o).front();
    const double horizontal =
        std::sqrt(o.distance_m * o.distance_m - std::pow(c.source_height - c.mic_height, 2));
    const double mirror = std::hypot(horizontal, c.source_height + c.mic_height);
    std::vector<double> measured, expected;
    for (double t = 0.3; t < 7.7; t += 0.05) {
      measured.push_back(Rms(on, o.rate, t, 0.02) / Rms(off, o.rate, t, 0.02));
      const double tau = EmissionTime(t, Speed(o), o.distance_m, PassTime(o), Sound(o));
      const double tau_m = EmissionTime(t, Speed(o), mirror, PassTime(o), Sound(o));
      const double r = PathLength(tau, Speed(o), o.distance_m, PassTime(o));
      const double r_m = PathLength(tau_m, Speed(o), mirror, PassTime(o));
      expected.push_back(std::abs(
          1.0 + c.reflection * r / r_m *
                    std::polar(1.0, 2 * std::numbers::pi * BladePassHz(o) * (tau_m - tau))));
    }
    double cross = 0, square = 0;
    for (size_t k = 0; k < measured.size(); ++k) {
      cross += measured[k] * expected[k];
      square += expected[k] * expected[k];
    }
    const double scale = cross / square;
    for (size_t k = 0; k < measured.size(); ++k)
      EXPECT_NEAR(measured[k] / scale, expected[k], 0.04)
          << "reflection " << c.reflection << " at " << 0.3 + 0.05 * k << " s";
    EXPECT_LE(*std::max_element(on.begin(), on.end()), 1.0 - 1e-6) << "clipped";
    if (c.mic_height > 0) {
      // Fringes: minima far deeper than the steady level without a ground.
      const auto [low, high] = std::minmax_element(measured.begin(), measured.end());
      EXPECT_LT(*low / *high, 0.5) << c.reflection;
    }
  }
}

TEST(FlybyHardCasesTest, AirAbsorptionTakesMoreOfTheHighHarmonicsFarAway) {
  // Ten harmonics of 300 Hz at a closest distance of 100 m. The 10th
  // harmonic, relative to the fundamental, loses alpha * (f10 - f1) * r in dB
  // (kHz, km), the frequencies as heard: compared with the same pass in
  // still, clear air, near (r = 100 m) and far (r about 200 m).
  struct Case {
    double absorption, t;
  };
  const Case cases[] = {{5, 0.75}, {5, 4.3}, {20, 0.75}, {20, 4.3}, {20, 7.5}};
  FlybyOptions clear;
  clear.harmonics = 10;
  clear.distance_m = 100;
  clear.engine_noise = 0;
  clear.background = 0;
  const auto plain = Simulate(clear).front();
  for (const Case& c : cases) {
    FlybyOptions o = clear;
    o.absorption_db_per_km_khz = c.absorption;
    const auto absorbed = Simulate(o).front();
    const double f1 = Heard(o, BladePassHz(o), c.t, PassTime(o)), f10 = 10 * f1;
    auto relative = [&](const std::vector<double>& x) {
      return ToneAmplitude(x, o.rate, c.t, 0.1, f10) / ToneAmplitude(x, o.rate, c.t, 0.1, f1);
    };
    const double measured_db = 20 * std::log10(relative(absorbed) / relative(plain));
    const double tau = EmissionTime(c.t, Speed(o), o.distance_m, PassTime(o), Sound(o));
    const double r = PathLength(tau, Speed(o), o.distance_m, PassTime(o));
    EXPECT_NEAR(measured_db, -c.absorption * (f10 - f1) / 1000 * r / 1000, 0.2)
        << c.absorption << " dB/km/kHz at " << c.t << " s, r " << r << " m";
  }
}

TEST(FlybyHardCasesTest, SteadyTonesStayAtTheirFrequencyAndLevel) {
  // Tones at levels relative to the blade tone's fundamental heard at the
  // closest distance, beside the plain pass without noise.
  struct Case {
    std::vector<Tone> tones;
  };
  const Case cases[] = {
      {{{50, 0.5}}},
      {{{50, 0.3}, {1130, 0.2}}},
      {{{3000, 2.0}}},
  };
  for (const Case& c : cases) {
    FlybyOptions o;
    o.engine_noise = 0;
    o.background = 0;
    o.background_tones = c.tones;
    const auto x = Simulate(o).front();
    const double fundamental = ToneAmplitude(
        x, o.rate, ClosestHeard(o), 0.04, Heard(o, BladePassHz(o), ClosestHeard(o), PassTime(o)));
    for (const Tone& tone : c.tones) {
      for (double t : {0.15, o.seconds - 0.15}) {
        EXPECT_NEAR(PeakFrequency(x, o.rate, t, 0.2, tone.hz - 10, tone.hz + 10), tone.hz, 0.2)
            << tone.hz << " Hz at " << t << " s";
        EXPECT_NEAR(ToneAmplitude(x, o.rate, t, 0.2, tone.hz) / fundamental, tone.level,
                    0.02 * tone.level)
            << tone.hz << " Hz at " << t << " s";
      }
    }
  }
}

TEST(FlybyHardCasesTest, ASecondSourceFliesWithTheFirstAtItsOwnLevel) {
  // A second series beside the 300 Hz blade tone, Doppler-shifted as it is:
  // harmonic h of the second series over the blade fundamental is
  // level / sqrt(h), approaching and receding.
  struct Case {
    double hz, level;
    int h;
    double t;
  };
  const Case cases[] = {
      {1570, 0.4, 1, 1.0}, {1570, 0.4, 1, 7.0}, {1570, 0.4, 2, 1.0},
      {850, 1.5, 1, 1.0},  {850, 1.5, 3, 7.0},
  };
  for (const Case& c : cases) {
    FlybyOptions o = PureTone();
    o.harmonics = 3;
    o.second_source_hz = c.hz;
    o.second_source_level = c.level;
    const auto x = Simulate(o).front();
    const double blade = ToneAmplitude(x, o.rate, c.t, 0.1, Heard(o, BladePassHz(o), c.t, 4));
    const double second = ToneAmplitude(x, o.rate, c.t, 0.1, c.h * Heard(o, c.hz, c.t, 4));
    EXPECT_NEAR(second / blade, c.level / std::sqrt(c.h), 0.02 * c.level)
        << c.hz << " Hz, harmonic " << c.h << " at " << c.t << " s";
  }
}

TEST(FlybyHardCasesTest, LeavesOutWhatIsHeardAboveHalfTheRate) {
  // A 4 kHz tone with 3 harmonics at 22050 Hz: approaching (x1.14) the third
  // is heard at 13.7 kHz and must not fold back to 8.4 kHz; receding (/1.14)
  // it is heard at 10.5 kHz, below half the rate, at 1/sqrt(3) of the first.
  FlybyOptions o = PureTone();
  o.rpm = 120000;
  o.harmonics = 3;
  const auto x = Simulate(o).front();
  struct Case {
    double t;
    double ratio;  // of the third harmonic, or of its folded image, to the first
  };
  for (const Case& c : {Case{1.0, 0}, Case{7.0, 1 / std::sqrt(3.0)}}) {
    const double first = Heard(o, BladePassHz(o), c.t, PassTime(o));
    const double third = std::min(3 * first, o.rate - 3 * first);  // folded when above
    EXPECT_NEAR(
        ToneAmplitude(x, o.rate, c.t, 0.1, third) / ToneAmplitude(x, o.rate, c.t, 0.1, first),
        c.ratio, 0.01)
        << c.t << " s: third harmonic at " << 3 * first << " Hz";
  }
}

TEST(FlybyHardCasesTest, APassAtEitherEndOfTheClipKeepsItsDoppler) {
  // The clip holds only the receding, or only the approaching, plateau.
  struct Case {
    double pass_time;
    std::vector<double> times;
  };
  const Case cases[] = {
      {0.5, {0.05, 0.3, 0.6, 2.0, 5.9}},
      {5.5, {0.1, 3.0, 5.3, 5.6, 5.95}},
  };
  for (const Case& c : cases) {
    FlybyOptions o = PureTone(44100);
    o.seconds = 6;
    o.pass_time_s = c.pass_time;
    const auto x = Simulate(o).front();
    ASSERT_EQ(x.size(), 6u * 44100u);
    for (double t : c.times) {
      const double from = std::max(t - 0.04, 0.0), to = std::min(t + 0.04, o.seconds - 1e-3);
      EXPECT_NEAR(CrossingFrequency(x, o.rate, from, to),
                  Heard(o, BladePassHz(o), (from + to) / 2, c.pass_time), 0.5)
          << "pass at " << c.pass_time << " s, at " << t << " s";
    }
  }
}

TEST(FlybyHardCasesTest, TwoPassesAreHighThenLowTwice) {
  // Passes at 3 s and 9 s of 12: around each, the nearer aircraft's line is
  // the strongest, above 300 Hz before its pass and below after it.
  FlybyOptions o = PureTone();
  o.seconds = 12;
  o.pass_time_s = 3;
  o.second_pass_time_s = 9;
  const auto x = Simulate(o).front();
  struct Case {
    double t, pass_time;
    bool high;
  };
  const Case cases[] = {{2.5, 3, true}, {3.6, 3, false}, {8.5, 9, true}, {9.6, 9, false}};
  for (const Case& c : cases) {
    const double expected = Heard(o, BladePassHz(o), c.t, c.pass_time);
    EXPECT_NEAR(PeakFrequency(x, o.rate, c.t, 0.1, 200, 400), expected, 1.5) << c.t << " s";
    EXPECT_EQ(expected > BladePassHz(o) + 10, c.high) << c.t << " s";
    EXPECT_EQ(expected < BladePassHz(o) - 10, !c.high) << c.t << " s";
  }
}

TEST(FlybyHardCasesTest, TheBladeToneAmplitudeIsWhatTheMicrophoneHearsClosest) {
  struct Case {
    const char* name;
    FlybyOptions options;
  };
  const Case cases[] = {
      {"the defaults", {.background = 0}},
      {"four harmonics", {.harmonics = 4, .background = 0}},
      {"a second source", {.background = 0, .second_source_hz = 1570, .second_source_level = 0.5}},
      {"a steady tone", {.background = 0, .background_tones = {{50, 0.5}}}},
  };
  for (const Case& c : cases) {
    const FlybyOptions& o = c.options;
    const auto x = Simulate(o).front();
    const double t = ClosestHeard(o);
    EXPECT_NEAR(ToneAmplitude(x, o.rate, t, 0.04, Heard(o, BladePassHz(o), t, PassTime(o))),
                BladeToneAmplitude(o), 0.02 * BladeToneAmplitude(o))
        << c.name;
  }
}

TEST(FlybyHardCasesTest, StrongBackgroundNoiseLiesOverTheUntouchedPass) {
  // The same seed with and without the background: the difference is white
  // noise of the level asked for, uncorrelated with the pass, wherever
  // neither recording clips.
  struct Case {
    double background, engine_noise;
  };
  const Case cases[] = {{0.3, 0.15}, {0.3, 1.0}, {0.1, 0}};
  for (const Case& c : cases) {
    FlybyOptions o;
    o.engine_noise = c.engine_noise;
    o.background = 0;
    const auto clean = Simulate(o).front();
    o.background = c.background;
    const auto noisy = Simulate(o).front();
    double power = 0, mean = 0, against = 0, clean_power = 0;
    size_t kept = 0, clipped = 0;
    for (size_t n = 0; n < noisy.size(); ++n) {
      if (std::fabs(noisy[n]) >= 1 || std::fabs(clean[n]) >= 1) {
        ++clipped;
        continue;
      }
      const double d = noisy[n] - clean[n];
      power += d * d;
      mean += d;
      against += d * clean[n];
      clean_power += clean[n] * clean[n];
      ++kept;
    }
    EXPECT_LT(clipped, noisy.size() / 200) << c.background;
    EXPECT_NEAR(std::sqrt(power / kept), c.background, 0.02 * c.background) << c.background;
    EXPECT_NEAR(mean / kept, 0, 0.01 * c.background) << c.background;
    EXPECT_LT(std::fabs(against) / std::sqrt(power * clean_power), 0.01) << c.background;
  }
}

}  // namespace
}  // namespace sonavel::flyby
