/*
 * Moves a measured pass to another temperature by scaling its speeds and distance with the ratio
 * of new to old sound speed. The overload for a measurement does so for each pass of a copy. The
 * speed's interval is rebuilt from the one without temperature, so repeated moves don't pile up
 * widening.
 */
#include "measure/pass_temperature.h"

#include <algorithm>
#include <cmath>

#include "measure/measure_tuning.h"
#include "physics/sound_physics.h"

namespace sonavel {
namespace {

constexpr double kZ95 = 1.959964;  // a 95 % interval's half width in standard deviations
constexpr double kZeroCelsius = 273.15;

Estimate Scaled(const Estimate& e, double k) { return {k * e.value, k * e.low, k * e.high}; }

}  // namespace

void WidenEstimate(Estimate& e, double sd) {
  // Independent errors add as squares, each side separately: a side of 1.5 with an extra of 2
  // becomes 2.5.
  const double extra = kZ95 * sd;
  e.low = e.value - std::hypot(e.value - e.low, extra);
  e.high = e.value + std::hypot(e.high - e.value, extra);
}

double TemperatureSpeedSd(double v, double celsius, bool assumed) {
  const double sd_c = assumed ? kTuning.assumed_temperature_sd_c : kTuning.given_temperature_sd_c;
  // As c follows the root of T, dv / v = dT / 2T: 30 m/s at 20 degrees with sd_c 10 gives about
  // 0.51.
  return v * sd_c / (2 * (kZeroCelsius + celsius));
}

FlyByPass AtTemperature(const FlyByPass& pass, const MeasureSettings& settings) {
  const bool assumed = settings.temperature_assumed;
  const double celsius = assumed ? kTuning.assumed_temperature_c : settings.temperature_c;
  const double c = SoundSpeedMs(celsius);
  // With no sound speed to scale from, values stay unscaled.
  const double k = pass.sound_speed_ms > 0 ? c / pass.sound_speed_ms : 1.0;
  FlyByPass moved = pass;
  moved.sound_speed_ms = c;
  moved.temperature_c = celsius;
  moved.temperature_assumed = assumed;
  moved.distance_m = Scaled(pass.distance_m, k);
  moved.speed_but_temperature_ms = Scaled(pass.speed_but_temperature_ms, k);
  moved.speed_ms = moved.speed_but_temperature_ms;
  WidenEstimate(moved.speed_ms, TemperatureSpeedSd(moved.speed_ms.value, celsius, assumed));
  for (Estimate& other : moved.other_models_ms) {
    other = Scaled(other, k);
    moved.speed_ms.low = std::min(moved.speed_ms.low, other.low);
    moved.speed_ms.high = std::max(moved.speed_ms.high, other.high);
  }
  // Erased first, so repeated moves leave at most one such warning.
  std::erase(moved.warnings, PassWarning::TemperatureAssumed);
  if (assumed) moved.warnings.push_back(PassWarning::TemperatureAssumed);
  return moved;
}

Measurement AtTemperature(const Measurement& measurement, const MeasureSettings& settings) {
  Measurement moved = measurement;
  for (FlyByPass& pass : moved.passes) pass = AtTemperature(pass, settings);
  return moved;
}

}  // namespace sonavel
