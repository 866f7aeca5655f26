#pragma once

namespace sonavel::flyby {

struct FlybyOptions;

// What a microphone hears at time t of one flight through one path.
struct Arrival {
  double tau = 0;      // the emission time
  double r = 0;        // the length of the way the sound came, for its spreading
  double doppler = 1;  // d(tau)/dt: heard over emitted frequency, before the engine's pitch
};

// The flight of the aircraft relative to one path to the microphone (closest
// distance `distance_m`, reached at source time `pass_time_s`). Plain: a
// straight line at constant speed in still air. The options may make it
//  - accelerate: the speed along the path is v (1 + 2 a s / L) at s = tau -
//    t0 seconds from the closest approach, L the recording's length, so that
//    it is v (1 - a) half a length before the closest approach and v (1 + a)
//    half a length after;
//  - curve: an arc of radius R in the plane of the line and the microphone,
//    bending away from the microphone (R > 0) or round it (R < 0), its
//    closest point still at `distance_m`;
//  - blow: wind of w m/s along the flight's direction (w < 0 against it).
//    Sound moves at c through the air and the air at w: the sound sent from
//    S at tau reaches the microphone M when |M - S - W T| = c T, T = t - tau;
//    the spreading follows the wavefront's radius c T.
class Motion {
 public:
  Motion(const FlybyOptions& options, double distance_m, double pass_time_s);

  Arrival At(double t) const;
  // The time the sound sent at tau arrives.
  double ArrivalTime(double tau) const;

 private:
  double Travel(double tau) const;

  bool plain_;
  double v_, c_, d_, t0_;
  double accel_per_s_;  // 2 a / L
  double radius_, wind_;
};

}  // namespace sonavel::flyby
