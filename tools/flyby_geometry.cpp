/*
 * Describes a straight pass at constant speed in the simulator's own time scale, where the closest
 * approach falls at pass_time_s. The physics functions count time from that approach, so the
 * wrappers subtract it before the call, and EmissionTime adds it back.
 */
#include "tools/flyby_geometry.h"

#include <cmath>

#include "physics/sound_physics.h"

namespace sonavel::flyby {

double SoundSpeed(double celsius) { return SoundSpeedInAir(celsius); }

double PathLength(double tau, double speed_ms, double distance_m, double pass_time_s) {
  const double along = speed_ms * (tau - pass_time_s);
  return std::sqrt(distance_m * distance_m + along * along);
}

double EmissionTime(double t, double speed_ms, double distance_m, double pass_time_s,
                    double sound_speed) {
  return pass_time_s + EmissionOffset(t - pass_time_s, speed_ms, distance_m, sound_speed);
}

double HeardFrequency(double frequency, double t, double speed_ms, double distance_m,
                      double pass_time_s, double sound_speed, double drift_per_s) {
  return sonavel::HeardFrequency(frequency, t - pass_time_s, speed_ms, distance_m, sound_speed,
                                 drift_per_s);
}

// The squares of the sum and the difference of the heights differ by 4 hs hm, which is all that
// has to be added: 20 m with heights of 1.5 and 10 m gives sqrt(400 + 60) = 21.4 m.
double MirrorDistance(double distance_m, double mic_height_m, double source_height_m) {
  // Horizontal part h^2 = d^2 - (hs - hm)^2; the mirror adds (hs + hm)^2.
  return std::sqrt(distance_m * distance_m + 4 * mic_height_m * source_height_m);
}

}  // namespace sonavel::flyby
