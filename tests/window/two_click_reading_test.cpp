// The two-click speed and its 95 % interval, against the Doppler relation's
// own sensitivities, taken here by finite differences rather than from the
// closed form the reading uses.
#include "app/window/two_click_reading.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics/sound_physics.h"

namespace sonavel {
namespace {

constexpr double kUp = 3550.81, kDown = 3000.37;  // Hz, as the hand picked them
constexpr double kCelsius = 20;

double Speed(double up, double down) { return SoundSpeedKmh(kCelsius) * (up - down) / (up + down); }

// How far the speed moves for a change `dup` of the upper and `ddown` of the lower tone.
double Slope(double dup, double ddown) {
  const double h = 1e-3;
  return (Speed(kUp + h * dup, kDown + h * ddown) - Speed(kUp - h * dup, kDown - h * ddown)) /
         (2 * h);
}

TEST(TwoClickReadingTest, TheIntervalHoldsTheTonesOwnUncertaintyAndTheEnginesPitch) {
  // The engine's pitch wanders by its share of the upper tone between the two
  // moments; each tone's own standard deviation adds independently.
  const double pitch = Slope(kUp * kEnginePitchSd, 0);
  struct Case {
    double sigma_up, sigma_down;  // Hz
  };
  const Case cases[] = {{0, 0}, {0.05, 0.05}, {5, 0}, {0, 5}, {3, 4}, {40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sigma_up << " / " << c.sigma_down << " Hz");
    const TwoClickReading reading =
        ReadTwoClicks({kUp, c.sigma_up, 1.0}, {kDown, c.sigma_down, 5.0}, kCelsius);
    EXPECT_NEAR(reading.kmh, Speed(kUp, kDown), 1e-9);
    const double half = 1.959964 * std::sqrt(std::pow(Slope(c.sigma_up, 0), 2) +
                                             std::pow(Slope(0, c.sigma_down), 2) + pitch * pitch);
    EXPECT_NEAR(reading.kmh - reading.low_kmh, half, 1e-6 * half);
    EXPECT_NEAR(reading.high_kmh - reading.kmh, half, 1e-6 * half);
    EXPECT_FALSE(reading.angle_kmh);  // no measured pass to tell it
  }
  // The clean tones of the window's test: the pitch alone, either side
  // 1.96 x 2 C f_up f_down 0.003 / (f_up + f_down)^2 = 3.604 km/h with C = 1234.6 km/h.
  const TwoClickReading clean = ReadTwoClicks({kUp, 0.02, 1.0}, {kDown, 0.02, 5.0}, kCelsius);
  EXPECT_NEAR(clean.kmh - clean.low_kmh, 3.604, 0.001);
}

}  // namespace
}  // namespace sonavel
