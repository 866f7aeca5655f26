#pragma once

namespace sonavel::flyby {

// A source on a straight line at constant speed, a microphone at the closest
// distance `distance_m` from the line, reached at `pass_time_s`. Source time
// (tau) is when the sound left; microphone time (t) when it arrived.

// The speed of sound in air at `celsius`, in metres per second.
double SoundSpeed(double celsius);

// The distance between source and microphone at source time tau.
double PathLength(double tau, double speed_ms, double distance_m, double pass_time_s);

// The emission time of the sound that reaches a microphone at time t, from a
// source at the given geometry: the solution of t = tau + r(tau) / c.
double EmissionTime(double t, double speed_ms, double distance_m, double pass_time_s,
                    double sound_speed);

// The frequency the microphone hears at time t of a tone emitted at
// `frequency` times (1 + drift_per_s * (tau - pass_time_s)): the emitted one
// times d(tau)/dt.
double HeardFrequency(double frequency, double t, double speed_ms, double distance_m,
                      double pass_time_s, double sound_speed, double drift_per_s = 0);

// The closest distance of the mirror source below the ground, for a flight
// line at `source_height_m` whose closest distance to a microphone at
// `mic_height_m` is `distance_m`: the horizontal part is shared, the vertical
// one grows from the difference of the heights to their sum.
double MirrorDistance(double distance_m, double mic_height_m, double source_height_m);

}  // namespace sonavel::flyby
