/*
 * Checks a simulated pass against geometry and the Doppler formula instead of stored samples. The
 * first two tests take the travel-time equation and the heard pitch on their own; the third counts
 * that pitch in finished samples and compares it with HeardFrequency, so it rests on the second.
 * The others cover the WAV layout, the seed and options that must be refused.
 */
#include "tools/flyby_simulator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sonavel::flyby {
namespace {

TEST(FlybySimulatorTest, TheSoundHeardAtTLeftTheSourceWhenItsTravelTimeSays) {
  const double c = SoundSpeed(15), v = 50, d = 20, t0 = 4;
  EXPECT_NEAR(c, 340.01, 0.01);
  // The sound sent at the closest point arrives at t0 + d / c = 4 + 20 / 340 = 4.059 s, so 4.0 and
  // 4.06 lie on either side of it.
  for (double t : {0.0, 2.5, 4.0, 4.06, 5.0, 8.0}) {
    const double tau = EmissionTime(t, v, d, t0, c);
    const double r = std::hypot(d, v * (tau - t0));
    EXPECT_NEAR(tau + r / c, t, 1e-12) << t;
  }
}

TEST(FlybySimulatorTest, HearsTheDopplerShiftOfApproachPassageAndRetreat) {
  const double c = SoundSpeed(20), v = 60, d = 15, t0 = 50, f = 300;
  EXPECT_NEAR(HeardFrequency(f, 0, v, d, t0, c), f / (1 - v / c), 0.05);    // far away, coming
  EXPECT_NEAR(HeardFrequency(f, 100, v, d, t0, c), f / (1 + v / c), 0.05);  // far away, going
  EXPECT_NEAR(HeardFrequency(f, t0 + d / c, v, d, t0, c), f, 1e-9);  // sent at the closest point
}

TEST(FlybySimulatorTest, TheRecordingCarriesTheHeardFrequency) {
  // One harmonic and no noise: count the zero crossings of a quarter second
  // long before the passage.
  FlybyOptions o;
  o.harmonics = 1;
  o.engine_noise = 0;
  o.background = 0;
  o.rate = 44100;
  o.seconds = 8;
  const auto recording = Simulate(o);
  const auto& x = recording.front();
  const int from = 44100 / 2, to = from + 44100 / 4;
  int crossings = 0;
  for (int n = from; n < to; ++n) crossings += (x[n] < 0) != (x[n + 1] < 0);
  // Two crossings make one period. One crossing more or less moves the result by 2 Hz, so the
  // tolerance of 4 Hz below allows for two.
  const double measured = crossings / 2.0 / 0.25;
  // 0.625 s is the middle of the counted stretch, which runs from 0.5 to 0.75 s.
  const double heard = HeardFrequency(BladePassHz(o), 0.625, o.speed_kmh / 3.6, o.distance_m,
                                      PassTime(o), SoundSpeed(o.temperature_c));
  EXPECT_NEAR(measured, heard, 4.0);
  EXPECT_GT(heard, BladePassHz(o) * 1.10);  // clearly above the 300 Hz it sends
}

TEST(FlybySimulatorTest, WritesTheSameWavForTheSameSeedInEachLayout) {
  for (int bits : {8, 16}) {
    for (int channels : {1, 2}) {
      FlybyOptions o;
      o.bits = bits;
      o.channels = channels;
      o.seconds = 0.5;
      o.rate = 8000;
      const auto wav = FlybyWav(o);
      ASSERT_EQ(wav.size(), 44u + 4000u * channels * bits / 8);
      EXPECT_EQ(wav[22], channels);
      EXPECT_EQ(wav[34], bits);
      EXPECT_EQ(FlybyWav(o), wav);
      o.seed = 2;
      EXPECT_NE(FlybyWav(o), wav);
    }
  }
}

TEST(FlybySimulatorTest, RefusesImpossiblePasses) {
  FlybyOptions supersonic;
  // 1300 / 3.6 = 361 m/s, faster than sound at 15 degrees (340 m/s).
  supersonic.speed_kmh = 1300;
  EXPECT_THROW(Simulate(supersonic), std::invalid_argument);
  FlybyOptions nowhere;
  nowhere.distance_m = 0;
  EXPECT_THROW(Simulate(nowhere), std::invalid_argument);
  FlybyOptions odd_bits;
  odd_bits.bits = 12;
  EXPECT_THROW(FlybyWav(odd_bits), std::invalid_argument);
}

}  // namespace
}  // namespace sonavel::flyby
