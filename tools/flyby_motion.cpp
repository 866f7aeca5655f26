#include "tools/flyby_motion.h"

#include <cmath>

#include "tools/flyby_simulator.h"

namespace sonavel::flyby {

Motion::Motion(const FlybyOptions& o, double distance_m, double pass_time_s)
    : plain_(o.accel == 0 && o.curve_radius_m == 0 && o.wind_ms == 0),
      v_(o.speed_kmh / 3.6),
      c_(SoundSpeed(o.temperature_c)),
      d_(distance_m),
      t0_(pass_time_s),
      accel_per_s_(2 * o.accel / o.seconds),
      radius_(o.curve_radius_m),
      wind_(o.wind_ms) {}

double Motion::Travel(double tau) const {
  const double s = tau - t0_;
  const double along = v_ * s * (1 + 0.5 * accel_per_s_ * s);
  double x = along, y = d_;
  if (radius_ != 0) {
    const double angle = along / radius_;
    x = radius_ * std::sin(angle);
    y = d_ + radius_ * (1 - std::cos(angle));
  }
  // The microphone at the origin, the source at (x, y), the wind along x:
  // |(-x, -y) - (w, 0) T| = c T gives (c^2 - w^2) T^2 - 2 x w T - (x^2 + y^2) = 0.
  const double w = wind_;
  const double k = c_ * c_ - w * w;
  return (x * w + std::sqrt(x * x * w * w + k * (x * x + y * y))) / k;
}

double Motion::ArrivalTime(double tau) const {
  if (plain_) return tau + PathLength(tau, v_, d_, t0_) / c_;
  return tau + Travel(tau);
}

Arrival Motion::At(double t) const {
  if (plain_) {
    // As the straight pass has always been reckoned, to the last bit.
    const double tau = EmissionTime(t, v_, d_, t0_, c_);
    const double r = PathLength(tau, v_, d_, t0_);
    return {tau, r, 1 / (1 + v_ * v_ * (tau - t0_) / (r * c_))};
  }
  // t = tau + T(tau) grows strictly while the source is slower than the sound
  // around it; Newton's method with a numerical slope, from the still-air guess.
  constexpr double kH = 1e-6;
  auto slope = [this](double tau) {
    return (ArrivalTime(tau + kH) - ArrivalTime(tau - kH)) / (2 * kH);
  };
  double tau = t - d_ / c_;
  for (int step = 0; step < 60; ++step) {
    const double next = tau - (ArrivalTime(tau) - t) / slope(tau);
    if (std::fabs(next - tau) < 1e-12) {
      tau = next;
      break;
    }
    tau = next;
  }
  return {tau, c_ * Travel(tau), 1 / slope(tau)};
}

}  // namespace sonavel::flyby
