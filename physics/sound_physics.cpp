#include "physics/sound_physics.h"

#include <cmath>

namespace sonavel {

double SoundSpeedInAir(double celsius) { return std::sqrt(celsius + 273.15) * 20.03; }

double SoundSpeedKmh(double celsius) {
  const double c = SoundSpeedInAir(celsius);  // m/s
  return 3.6 * c;
}

double SoundSpeedMs(double celsius) { return SoundSpeedKmh(celsius) / 3.6; }

double EmissionOffset(double t_from_closest, double v, double d, double c) {
  // (c^2 - v^2) u^2 - 2 c^2 T u + c^2 T^2 - d^2 = 0; the root before the reception.
  const double T = t_from_closest;
  const double root = std::sqrt(c * c * v * v * T * T + (c * c - v * v) * d * d);
  return (c * c * T - root) / (c * c - v * v);
}

double DopplerFactor(double u, double v, double d, double c) {
  const double r = std::sqrt(d * d + v * v * u * u);
  return 1.0 / (1.0 + v * v * u / (r * c));
}

double HeardFrequency(double f_emit, double t_from_closest, double v, double d, double c,
                      double drift) {
  const double u = EmissionOffset(t_from_closest, v, d, c);
  return f_emit * (1.0 + drift * u) * DopplerFactor(u, v, d, c);
}

}  // namespace sonavel
