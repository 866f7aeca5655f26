// The simulator's cases outside the measurement's model: pitch that speeds up
// exponentially, blips or wanders; an accelerating aircraft, a curved path,
// wind, several rotors. Each is measured from the samples of a 500 Hz tone
// (synthetic, and a recorded sine moved past the microphone) and compared
// with the law it documents, reckoned here on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tools/flyby_simulator.h"
#include "tools/tone_measure.h"

namespace sonavel::flyby {
namespace {

using test::CrossingFrequency;
using test::PeakFrequency;
using test::ToneAmplitude;

constexpr double kTone = 500;

FlybyOptions Tone500(bool recorded) {
  FlybyOptions o;
  o.rpm = kTone * 30;  // two blades
  o.harmonics = 1;
  o.engine_noise = 0;
  o.background = 0;
  o.rate = 16000;
  o.seconds = 6;
  if (recorded) {
    auto sine = std::make_shared<Sound>();
    sine->rate = 16000;
    for (int n = 0; n < 9 * 16000; ++n)
      sine->samples.push_back(std::sin(2 * std::numbers::pi * kTone * n / 16000.0));
    o.source = sine;
  }
  return o;
}

// The emission time by bisection on the documented laws: the aircraft at
// distance s v (1 + a s / L) along its path from the closest point (an arc of
// radius R when curved), the sound reaching the microphone through air
// moving at w along the flight: |M - P(tau) - W (t - tau)| = c (t - tau).
double Emission(const FlybyOptions& o, double t) {
  const double v = o.speed_kmh / 3.6, c = SoundSpeed(o.temperature_c), d = o.distance_m;
  auto miss = [&](double tau) {
    const double s = tau - PassTime(o);
    const double along = v * (s + o.accel * s * s / o.seconds);
    double x = along, y = d;
    if (o.curve_radius_m != 0) {
      const double angle = along / o.curve_radius_m;
      x = o.curve_radius_m * std::sin(angle);
      y = d + o.curve_radius_m * (1 - std::cos(angle));
    }
    const double travel = t - tau;
    return std::hypot(-x - o.wind_ms * travel, -y) - c * travel;
  };
  double early = t - 5, late = t;  // sound that left 5 s ago has come 1700 m
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (early + late);
    (miss(mid) > 0 ? late : early) = mid;
  }
  return 0.5 * (early + late);
}

// Heard over emitted: d(tau)/dt.
double Doppler(const FlybyOptions& o, double t) {
  constexpr double h = 1e-3;
  return (Emission(o, t + h) - Emission(o, t - h)) / (2 * h);
}

double PlainHeard(const FlybyOptions& o, double t) {
  FlybyOptions plain = o;
  plain.accel = plain.curve_radius_m = plain.wind_ms = 0;
  return kTone * Doppler(plain, t);
}

TEST(FlybyOutsideModelTest, EachCaseChangesTheHeardToneAsDocumented) {
  struct Case {
    std::string name;
    std::function<void(FlybyOptions&)> set;
    // The emitted tone's scale at source time tau, pass at t0.
    std::function<double(double tau, double t0)> pitch;
    std::vector<double> times;
  };
  auto steady = [](double, double) { return 1.0; };
  const double blip_heard = 2.0 + std::hypot(20, 150 / 3.6 * (2.0 - 3.0)) / SoundSpeed(15);
  const Case cases[] = {
      {"speed-up",
       [](FlybyOptions& o) { o.speedup_per_s = 0.05; },
       [](double tau, double t0) { return std::exp(0.05 * (tau - t0)); },
       {0.5, 5.5}},
      {"slow-down",
       [](FlybyOptions& o) { o.speedup_per_s = -0.08; },
       [](double tau, double t0) { return std::exp(-0.08 * (tau - t0)); },
       {0.5, 5.5}},
      {"blip",
       [](FlybyOptions& o) {
         o.blip = {2.0, 0.1, 1.5};
       },
       [](double tau, double) {
         const double u = (tau - 2.0) / 1.5;
         return 1 + (std::fabs(u) < 0.5 ? 0.05 * (1 + std::cos(2 * std::numbers::pi * u)) : 0);
       },
       {0.5, blip_heard, 5.5}},
      {"acceleration", [](FlybyOptions& o) { o.accel = 0.3; }, steady, {0.5, 5.5}},
      {"deceleration", [](FlybyOptions& o) { o.accel = -0.4; }, steady, {0.5, 5.5}},
      {"curve away", [](FlybyOptions& o) { o.curve_radius_m = 150; }, steady, {0.5, 2.5, 5.5}},
      {"curve round", [](FlybyOptions& o) { o.curve_radius_m = -150; }, steady, {0.5, 2.5, 5.5}},
      {"tail wind", [](FlybyOptions& o) { o.wind_ms = 15; }, steady, {0.5, 5.5}},
      {"head wind", [](FlybyOptions& o) { o.wind_ms = -20; }, steady, {0.5, 5.5}},
  };
  for (bool recorded : {false, true}) {
    for (const Case& c : cases) {
      FlybyOptions o = Tone500(recorded);
      c.set(o);
      const auto x = Simulate(o).front();
      double largest_change = 0;
      for (double t : c.times) {
        const double tau = Emission(o, t);
        const double expected = kTone * c.pitch(tau, PassTime(o)) * Doppler(o, t);
        EXPECT_NEAR(CrossingFrequency(x, o.rate, t - 0.04, t + 0.04), expected, 0.4)
            << c.name << (recorded ? " (recorded)" : "") << " at " << t << " s";
        EXPECT_NEAR(SimulatedHeardHz(o, kTone, t), expected, 0.01) << c.name << " at " << t;
        largest_change = std::max(largest_change, std::fabs(expected - PlainHeard(o, t)));
      }
      EXPECT_GT(largest_change, 3.0) << c.name << ": not away from the plain pass";
    }
  }
}

TEST(FlybyOutsideModelTest, RotorsAreSeriesSpreadAboutTheBladeToneThatBeat) {
  // Three rotors spread over 10 %: lines at 475, 500 and 525 Hz as sent, each
  // Doppler-shifted, equally strong; recorded, three copies of the sine.
  for (bool recorded : {false, true}) {
    FlybyOptions o = Tone500(recorded);
    o.rotors = 3;
    o.rotor_spread = 0.1;
    const auto x = Simulate(o).front();
    for (double t : {0.6, 5.4}) {
      std::vector<double> levels;
      for (double factor : {0.95, 1.0, 1.05}) {
        const double expected = PlainHeard(o, t) * factor;
        EXPECT_NEAR(PeakFrequency(x, o.rate, t, 0.5, expected - 8, expected + 8), expected, 1.0)
            << factor << (recorded ? " (recorded)" : "") << " at " << t << " s";
        levels.push_back(ToneAmplitude(x, o.rate, t, 0.5, expected));
      }
      EXPECT_NEAR(levels[0] / levels[1], 1, 0.1) << t;
      EXPECT_NEAR(levels[2] / levels[1], 1, 0.1) << t;
    }
  }
}

TEST(FlybyOutsideModelTest, ThePitchWandersByItsRmsAndDependsOnTheSeed) {
  // A slow pass (20 km/h at 50 m) of 24 s: the measured tone over the plain
  // Doppler tone wanders by 2 % rms, changing over about its half-second
  // correlation time; another seed gives another wander.
  auto wander = [](uint32_t seed) {
    FlybyOptions o = Tone500(false);
    o.seconds = 24;
    o.rate = 8000;
    o.speed_kmh = 20;
    o.distance_m = 50;
    o.wander_fraction = 0.02;
    o.wander_seconds = 0.5;
    o.seed = seed;
    const auto x = Simulate(o).front();
    std::vector<double> ratio;
    for (double t = 0.1; t < o.seconds - 0.1; t += 0.1)
      ratio.push_back(CrossingFrequency(x, o.rate, t - 0.05, t + 0.05) / PlainHeard(o, t) - 1);
    return ratio;
  };
  const auto one = wander(1), two = wander(2);
  double power = 0, lag = 0, across = 0;
  for (size_t k = 0; k + 1 < one.size(); ++k) {
    power += one[k] * one[k];
    lag += one[k] * one[k + 1];
    across += one[k] * two[k];
  }
  EXPECT_NEAR(std::sqrt(power / one.size()), 0.02, 0.005);
  EXPECT_GT(lag / power, 0.6);                // 0.1 s apart: still alike
  EXPECT_LT(std::fabs(across / power), 0.5);  // another seed: unlike
}

}  // namespace
}  // namespace sonavel::flyby
