// The physics of a straight pass against its defining equations.
#include "physics/sound_physics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "measure/flyby_measurement.h"

namespace sonavel {
namespace {

TEST(SoundPhysicsTest, TheSpeedOfSoundInEveryUnitIsOneAir) {
  struct Case {
    double celsius, ms;
  };
  // 331.3 sqrt(1 + C / 273.15), the textbook's air, to within 0.5 m/s: 20.03 sqrt(K) is its round
  // form.
  const Case cases[] = {{-40, 306.2}, {0, 331.3}, {15, 340.3}, {20, 343.2}, {40, 354.9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.celsius);
    EXPECT_NEAR(SoundSpeedInAir(c.celsius), c.ms, 0.5);
    EXPECT_EQ(SoundSpeedKmh(c.celsius), 3.6 * SoundSpeedInAir(c.celsius));
    EXPECT_NEAR(SoundSpeedMs(c.celsius), SoundSpeedInAir(c.celsius), 1e-12);
  }
}

struct Pass {
  double v, d, c;
};
// From a slow far pass to a fast near one at four fifths of the speed of sound.
constexpr Pass kPasses[] = {
    {41.7, 20, 340.3}, {8.3, 5, 325.0}, {111, 100, 351.9}, {200, 3, 343.0}, {275, 0.5, 343.0}};

TEST(SoundPhysicsTest, TheSoundHeardLeftWhenItsTravelTimeSays) {
  for (const Pass& p : kPasses)
    for (double T = -20; T <= 20; T += 0.37) {
      const double u = EmissionOffset(T, p.v, p.d, p.c);
      // Emitted before it was heard, after exactly the path's travel time.
      EXPECT_LT(u, T);
      EXPECT_NEAR((T - u) * p.c, std::hypot(p.d, p.v * u), 1e-9 * p.c)
          << "v " << p.v << " d " << p.d << " T " << T;
    }
}

TEST(SoundPhysicsTest, TheDopplerFactorIsTheRateOfTheEmissionTime) {
  // f_heard / f_emitted = du/dT, here by central differences.
  for (const Pass& p : kPasses)
    for (double T = -5; T <= 5; T += 0.173) {
      const double h = 1e-5;
      const double rate =
          (EmissionOffset(T + h, p.v, p.d, p.c) - EmissionOffset(T - h, p.v, p.d, p.c)) / (2 * h);
      const double u = EmissionOffset(T, p.v, p.d, p.c);
      EXPECT_NEAR(DopplerFactor(u, p.v, p.d, p.c), rate, 1e-6) << "v " << p.v << " T " << T;
      EXPECT_EQ(HeardFrequency(300, T, p.v, p.d, p.c), 300 * DopplerFactor(u, p.v, p.d, p.c));
    }
}

TEST(SoundPhysicsTest, HearsTheShiftOfApproachPassageAndRetreat) {
  const double v = 34, d = 10, c = 340, f = 1000;
  EXPECT_NEAR(HeardFrequency(f, -1e5, v, d, c), f / (1 - 0.1), 1e-3);  // far away, coming
  EXPECT_NEAR(HeardFrequency(f, 1e5, v, d, c), f / (1 + 0.1), 1e-3);   // far away, going
  EXPECT_NEAR(HeardFrequency(f, d / c, v, d, c), f, 1e-9);             // sent at the closest point
  // A drifting engine: heard at the closest point, it was sent then.
  EXPECT_NEAR(HeardFrequency(f, d / c, v, d, c, 0.01), f, 1e-9);
  const double u = EmissionOffset(3, v, d, c);
  EXPECT_NEAR(HeardFrequency(f, 3, v, d, c, 0.01), f * (1 + 0.01 * u) * DopplerFactor(u, v, d, c),
              1e-9);
  // The measurement's curve is the same physics, its time counted from the start.
  EXPECT_EQ(DopplerHeardHz(f, 12, v, d, 9, c, 0.01), HeardFrequency(f, 12 - 9, v, d, c, 0.01));
}

}  // namespace
}  // namespace sonavel
