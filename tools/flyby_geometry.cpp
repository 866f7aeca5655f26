#include "tools/flyby_geometry.h"

#include <cmath>

namespace sonavel::flyby {

double SoundSpeed(double celsius) { return 20.03 * std::sqrt(celsius + 273.15); }

double PathLength(double tau, double speed_ms, double distance_m, double pass_time_s) {
  const double along = speed_ms * (tau - pass_time_s);
  return std::sqrt(distance_m * distance_m + along * along);
}

double EmissionTime(double t, double speed_ms, double distance_m, double pass_time_s,
                    double sound_speed) {
  // g(tau) = tau + r(tau)/c - t grows strictly while the source is slower
  // than sound, so Newton's method from t - d/c settles in a few steps.
  double tau = t - distance_m / sound_speed;
  for (int step = 0; step < 50; ++step) {
    const double r = PathLength(tau, speed_ms, distance_m, pass_time_s);
    const double g = tau + r / sound_speed - t;
    const double slope = 1 + speed_ms * speed_ms * (tau - pass_time_s) / (r * sound_speed);
    const double next = tau - g / slope;
    if (std::fabs(next - tau) < 1e-13) return next;
    tau = next;
  }
  return tau;
}

double HeardFrequency(double frequency, double t, double speed_ms, double distance_m,
                      double pass_time_s, double sound_speed, double drift_per_s) {
  const double tau = EmissionTime(t, speed_ms, distance_m, pass_time_s, sound_speed);
  const double r = PathLength(tau, speed_ms, distance_m, pass_time_s);
  const double emitted = frequency * (1 + drift_per_s * (tau - pass_time_s));
  // dt/dtau = 1 + v^2 (tau - t0) / (c r): the Doppler factor of the moment.
  return emitted / (1 + speed_ms * speed_ms * (tau - pass_time_s) / (r * sound_speed));
}

double MirrorDistance(double distance_m, double mic_height_m, double source_height_m) {
  // Horizontal part h^2 = d^2 - (hs - hm)^2; the mirror adds (hs + hm)^2.
  return std::sqrt(distance_m * distance_m + 4 * mic_height_m * source_height_m);
}

}  // namespace sonavel::flyby
