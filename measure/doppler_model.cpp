/*
 * Turns a pass's parameters into the frequency heard at time t.
 */
#include "measure/flyby_measurement.h"
#include "physics/sound_physics.h"

namespace sonavel {

double DopplerHeardHz(double f_emit, double t, double v, double d, double t0, double c,
                      double drift) {
  // Times before the closest approach go in negative.
  return HeardFrequency(f_emit, t - t0, v, d, c, drift);
}

double FlyByPass::HeardHz(int harmonic, double t) const {
  // The heard fundamental is scaled, so harmonics share one relative drift.
  return harmonic * DopplerHeardHz(f0_hz.value, t, speed_ms.value, distance_m.value, time_s.value,
                                   sound_speed_ms, drift_per_s);
}

}  // namespace sonavel
