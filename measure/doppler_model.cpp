#include "measure/doppler_model.h"

#include <cmath>

#include "display/speed_meter.h"
#include "measure/flyby_measurement.h"

namespace sonavel {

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

double DopplerHeardHz(double f_emit, double t, double v, double d, double t0, double c,
                      double drift) {
  const double u = EmissionOffset(t - t0, v, d, c);
  return f_emit * (1.0 + drift * u) * DopplerFactor(u, v, d, c);
}

double SoundSpeedMs(double celsius) { return SoundSpeedKmh(celsius) / 3.6; }

double FlyByPass::HeardHz(int harmonic, double t) const {
  return harmonic * DopplerHeardHz(f0_hz.value, t, speed_ms.value, distance_m.value,
                                   time_s.value, sound_speed_ms, drift_per_s);
}

}  // namespace sonavel
