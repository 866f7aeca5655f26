#include "tools/flyby_pitch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "tools/flyby_simulator.h"

namespace sonavel::flyby {
namespace {

// Its own stream, so that the wander leaves every other draw of a seed as it was.
constexpr uint32_t kWanderSeed = 0x85EBCA6Bu;

}  // namespace

Pitch::Pitch(const FlybyOptions& o, double first_tau, double last_tau)
    : drift_(o.drift_per_s),
      speedup_(o.speedup_per_s),
      blip_time_(o.blip.time_s),
      blip_depth_(o.blip.depth),
      blip_width_(o.blip.width_s),
      first_(first_tau),
      last_(last_tau) {
  if (o.wander_fraction <= 0) return;
  // An Ornstein-Uhlenbeck process on a grid fine against its correlation
  // time, filtered once more by the same pole so that the pitch has no
  // corners; it starts settled, drawn for five correlation times first.
  const double corr = o.wander_seconds;
  step_ = std::min(corr / 20, 0.01);
  const auto size = static_cast<size_t>((last_tau - first_tau) / step_) + 3;
  const size_t settle = static_cast<size_t>(5 * corr / step_);
  std::mt19937 engine(o.seed + kWanderSeed);
  auto gauss = [&engine] {
    const double u1 = (engine() + 1.0) / 4294967297.0, u2 = engine() / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
  };
  const double a = std::exp(-step_ / corr), b = std::sqrt(1 - a * a);
  double one = gauss(), two = gauss();
  std::vector<double> raw;
  raw.reserve(size);
  for (size_t n = 0; n < settle + size; ++n) {
    one = a * one + b * gauss();
    two = a * two + b * one;
    if (n >= settle) raw.push_back(two);
  }
  // The cascade's variance is below one: the drawn samples' own rms sets the
  // scale, so that the recording's wander has the asked rms exactly.
  double power = 0;
  for (double w : raw) power += w * w;
  const double scale = o.wander_fraction / std::sqrt(power / static_cast<double>(raw.size()));
  wander_.resize(size);
  wander_sum_.resize(size);
  for (size_t n = 0; n < size; ++n) {
    wander_[n] = raw[n] * scale;
    if (n > 0) wander_sum_[n] = wander_sum_[n - 1] + 0.5 * (wander_[n - 1] + wander_[n]) * step_;
  }
}

double Pitch::Scale(double tau, double t0) const {
  const double since = tau - t0;
  double scale = 1 + drift_ * since;
  if (speedup_ != 0) scale += std::expm1(speedup_ * since);
  if (blip_width_ > 0) {
    const double u = (tau - blip_time_) / blip_width_;
    if (std::fabs(u) < 0.5) scale += blip_depth_ * 0.5 * (1 + std::cos(2 * std::numbers::pi * u));
  }
  if (!wander_.empty()) {
    const double at =
        std::clamp((tau - first_) / step_, 0.0, static_cast<double>(wander_.size() - 2));
    const auto i = static_cast<size_t>(at);
    const double f = at - static_cast<double>(i);
    scale += wander_[i] * (1 - f) + wander_[i + 1] * f;
  }
  return scale;
}

double Pitch::Phase(double tau, double t0) const {
  const double since = tau - t0;
  double phase = tau + 0.5 * drift_ * since * since;
  if (speedup_ != 0) phase += std::expm1(speedup_ * since) / speedup_ - since;
  if (blip_width_ > 0) {
    // The integral of the raised cosine: half its width times its depth, once passed.
    const double u = std::clamp((tau - blip_time_) / blip_width_, -0.5, 0.5);
    phase += blip_depth_ * blip_width_ *
             (0.5 * (u + 0.5) + std::sin(2 * std::numbers::pi * u) / (4 * std::numbers::pi));
  }
  if (!wander_.empty()) {
    // Exact for the wander drawn straight between its grid points.
    const double at =
        std::clamp((tau - first_) / step_, 0.0, static_cast<double>(wander_.size() - 2));
    const auto i = static_cast<size_t>(at);
    const double f = at - static_cast<double>(i);
    phase += wander_sum_[i] + step_ * f * (wander_[i] + 0.5 * f * (wander_[i + 1] - wander_[i]));
  }
  return phase;
}

bool Pitch::Positive(double t0) const {
  constexpr int kSteps = 2000;
  for (int k = 0; k <= kSteps; ++k)
    if (!(Scale(first_ + (last_ - first_) * k / kSteps, t0) > 0)) return false;
  return true;
}

}  // namespace sonavel::flyby
