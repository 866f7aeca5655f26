#pragma once

#include <cmath>

namespace sonavel {

// The speed of sound in air at `celsius`, in metres per second.
double SoundSpeedInAir(double celsius);

// The same in km/h, as the speed label rounds it.
double SoundSpeedKmh(double celsius);

// The same in m/s, taken back from the km/h value: the measurement and the
// speed label then agree on the air of a given temperature.
double SoundSpeedMs(double celsius);

// A source passing on a straight line at constant speed v, its closest
// distance d from the microphone, sound travelling at c.

// Where it was when the sound heard at time t left it. u = tau - t0, the
// emission time from the closest approach, solves (t - t0 - u) c =
// sqrt(d^2 + v^2 u^2) in closed form.
// Inline: the measurement's fit evaluates it millions of times.
inline double EmissionOffset(double t_from_closest, double v, double d, double c) {
  // (c^2 - v^2) u^2 - 2 c^2 T u + c^2 T^2 - d^2 = 0; the root before the reception.
  const double T = t_from_closest;
  const double root = std::sqrt(c * c * v * v * T * T + (c * c - v * v) * d * d);
  return (c * c * T - root) / (c * c - v * v);
}

// The Doppler factor f_heard / f_emitted at that emission: 1 / (1 + v^2 u / (r c)),
// r the path length then.
inline double DopplerFactor(double u, double v, double d, double c) {
  const double r = std::sqrt(d * d + v * v * u * u);
  return 1.0 / (1.0 + v * v * u / (r * c));
}

// The frequency heard `t_from_closest` after the closest approach of a tone
// emitted at f_emit * (1 + drift * u).
double HeardFrequency(double f_emit, double t_from_closest, double v, double d, double c,
                      double drift = 0);

}  // namespace sonavel
