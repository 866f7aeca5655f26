/*
 * Turns air temperature into the speed of sound, and a passing source's tone into the one heard.
 */
#include "physics/sound_physics.h"

#include <cmath>

namespace sonavel {

double SoundSpeedInAir(double celsius) { return std::sqrt(celsius + 273.15) * 20.03; }

double SoundSpeedKmh(double celsius) {
  const double c = SoundSpeedInAir(celsius);  // m/s
  return 3.6 * c;
}

double SoundSpeedMs(double celsius) { return SoundSpeedKmh(celsius) / 3.6; }

double HeardFrequency(double f_emit, double t_from_closest, double v, double d, double c,
                      double drift) {
  // With v = 0 this is t - d / c, and the Doppler factor is 1.
  const double u = EmissionOffset(t_from_closest, v, d, c);
  return f_emit * (1.0 + drift * u) * DopplerFactor(u, v, d, c);
}

}  // namespace sonavel
