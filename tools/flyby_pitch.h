#pragma once

#include <cstdint>
#include <vector>

namespace sonavel::flyby {

struct FlybyOptions;

// The engine's pitch over source time: every emitted frequency is scaled by
// Scale(tau), and the source's own clock (the phase of its tones, the read
// position in a recorded sound) runs at that rate: Phase(tau) is its
// integral. Relative to a pivot t0 (a pass's closest approach), s = tau - t0:
//   Scale = 1 + drift s + (e^(R s) - 1) + blip(tau) + wander(tau)
// with R the speed-up rate, blip a raised cosine of the given depth and width
// around its time, wander smoothed Gaussian noise. All off: Scale = 1 + drift s.
class Pitch {
 public:
  // `first_tau` and `last_tau` bound the source times the recording hears.
  Pitch(const FlybyOptions& options, double first_tau, double last_tau);

  double Scale(double tau, double t0) const;
  double Phase(double tau, double t0) const;
  // Whether the scale stays above 0 from first_tau to last_tau for this pivot.
  bool Positive(double t0) const;

 private:
  double drift_, speedup_;
  double blip_time_, blip_depth_, blip_width_;
  double first_, last_;
  // The wander on a grid of source time from first_, and its running integral.
  double step_ = 0;
  std::vector<double> wander_, wander_sum_;
};

}  // namespace sonavel::flyby
