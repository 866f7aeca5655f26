#include "measure/pass_checks.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "physics/sound_physics.h"

namespace sonavel {
namespace {

double Median(std::vector<double> values) {
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  auto middle = values.begin() + values.size() / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Each harmonic's robust relative scatter about the curve.
std::map<int, double> RelativeScatter(const std::vector<TrackedPoint>& points,
                                      const DopplerParameters& p, double c) {
  std::map<int, std::vector<double>> errors;
  for (const TrackedPoint& q : points)
    if (q.used)
      errors[q.harmonic].push_back(
          std::fabs(q.frequency_hz / CurveHz(p, q.harmonic, q.time_s, c) - 1));
  std::map<int, double> scatter;
  for (auto& [k, e] : errors) scatter[k] = std::max(1.4826 * Median(e), 1e-6);
  return scatter;
}

// Weighted least squares of y on the columns of `design`: the squares left.
double LeastSquares(const Eigen::MatrixXd& design, const Eigen::VectorXd& y,
                    const Eigen::VectorXd& w) {
  const Eigen::VectorXd root = w.cwiseSqrt();
  const Eigen::MatrixXd a = root.asDiagonal() * design;
  const Eigen::VectorXd b = root.asDiagonal() * y;
  const Eigen::VectorXd x = a.colPivHouseholderQr().solve(b);
  return (a * x - b).squaredNorm();
}

// The factor from a variance estimated with `n` degrees of freedom to its
// upper one-sigma (84 %) bound: n over the chi-square's 16 % point, by the
// Wilson-Hilferty approximation.
double UpperVarianceFactor(double n) {
  n = std::max(n, 1.0);
  const double a = 2.0 / (9.0 * n);
  const double quantile = n * std::pow(std::max(1.0 - a - 0.9945 * std::sqrt(a), 0.05), 3);
  return n / quantile;
}

}  // namespace

double GlideRatio(const std::vector<TrackedPoint>& points, const DopplerParameters& p, double c) {
  const std::map<int, double> scatter = RelativeScatter(points, p, c);
  std::vector<const TrackedPoint*> used;
  for (const TrackedPoint& q : points)
    if (q.used) used.push_back(&q);
  const Eigen::Index n = static_cast<Eigen::Index>(used.size());
  if (n < 8) return std::numeric_limits<double>::infinity();
  double first = 1e300, last = -1e300;
  for (const TrackedPoint* q : used) {
    first = std::min(first, q->time_s);
    last = std::max(last, q->time_s);
  }
  const double middle = 0.5 * (first + last), half = std::max(1e-6, 0.5 * (last - first));
  // The tone as the fundamental, relative to the curve's f0, so that every
  // harmonic speaks of one glide.
  Eigen::VectorXd y(n), w(n), x(n);
  double pass_squares = 0;
  for (Eigen::Index i = 0; i < n; ++i) {
    const TrackedPoint& q = *used[static_cast<size_t>(i)];
    const double s = scatter.at(q.harmonic);
    y(i) = q.frequency_hz / (q.harmonic * p.f0);
    w(i) = 1.0 / (s * s);
    x(i) = (q.time_s - middle) / half;
    const double model = CurveHz(p, q.harmonic, q.time_s, c) / (q.harmonic * p.f0);
    pass_squares += w(i) * std::pow(y(i) - model, 2);
  }
  Eigen::MatrixXd cubic(n, 4);
  for (Eigen::Index i = 0; i < n; ++i)
    for (int j = 0; j < 4; ++j) cubic(i, j) = std::pow(x(i), j);
  double glide = LeastSquares(cubic, y, w);
  // A line that stops (or starts) at a hinge, the hinge tried across the span.
  Eigen::MatrixXd hinge(n, 2);
  for (int step = 1; step < 40; ++step) {
    const double at = -1.0 + step / 20.0;
    for (int side : {-1, 1}) {
      for (Eigen::Index i = 0; i < n; ++i) {
        hinge(i, 0) = 1.0;
        hinge(i, 1) = side < 0 ? std::min(x(i) - at, 0.0) : std::max(x(i) - at, 0.0);
      }
      glide = std::min(glide, LeastSquares(hinge, y, w));
    }
  }
  return pass_squares > 0 ? glide / pass_squares : std::numeric_limits<double>::infinity();
}

LoudnessRise LoudnessAlongThePass(const std::vector<TrackedPoint>& points,
                                  const DopplerParameters& p, double c) {
  std::map<int, std::vector<double>> near, far;
  std::vector<double> far_distance;
  for (const TrackedPoint& q : points) {
    if (!q.used) continue;
    const double u = EmissionOffset(q.time_s - p.t0, p.v, p.d, c);
    const double r = std::hypot(p.d, p.v * u);
    if (r < std::sqrt(2.0) * p.d) {
      near[q.harmonic].push_back(q.level_db);
    } else if (r > 2.2 * p.d) {
      far[q.harmonic].push_back(q.level_db);
      far_distance.push_back(r);
    }
  }
  double sum = 0, weight = 0;
  for (const auto& [k, levels] : near) {
    auto other = far.find(k);
    if (other == far.end() || levels.size() < 3 || other->second.size() < 5) continue;
    const double n = static_cast<double>(std::min(levels.size(), other->second.size()));
    sum += n * (Median(levels) - Median(other->second));
    weight += n;
  }
  LoudnessRise rise;
  rise.observed_db = weight > 0 ? sum / weight : std::numeric_limits<double>::quiet_NaN();
  rise.expected_db = far_distance.empty() ? 0.0 : 20 * std::log10(Median(far_distance) / p.d);
  return rise;
}

std::pair<double, double> MiddleOfTheChange(const DopplerParameters& p, double c) {
  // The heard tone falls monotonically for a steady source: bisect on it.
  const double high = 1.0 / (1.0 - p.v / c), low = 1.0 / (1.0 + p.v / c);
  auto when = [&](double share) {
    const double target = high - share * (high - low);
    double a = p.t0 - 1e4, b = p.t0 + 1e4;
    for (int i = 0; i < 200; ++i) {
      const double m = 0.5 * (a + b);
      const double u = EmissionOffset(m - p.t0, p.v, p.d, c);
      (DopplerFactor(u, p.v, p.d, c) > target ? a : b) = m;
    }
    return 0.5 * (a + b);
  };
  return {when(0.25), when(0.75)};
}

double PitchWander(const std::vector<TrackedPoint>& points, const DopplerParameters& p, double c,
                   double lag_s) {
  // The mean relative residual of each frame, each side of the change apart.
  std::map<double, std::pair<double, int>> by_time;
  for (const TrackedPoint& q : points) {
    if (!q.used) continue;
    auto& [sum, count] = by_time[q.time_s];
    sum += q.frequency_hz / CurveHz(p, q.harmonic, q.time_s, c) - 1;
    ++count;
  }
  const auto [t25, t75] = MiddleOfTheChange(p, c);
  const double change = std::max(0.0, t75 - t25);
  double worst = 0;
  for (int side : {-1, 1}) {
    std::vector<double> t, m;
    for (const auto& [time, sum_count] : by_time) {
      const bool mine = side < 0 ? time < t25 - change : time > t75 + change;
      if (!mine) continue;
      t.push_back(time);
      m.push_back(sum_count.first / sum_count.second);
    }
    if (t.size() < 10) continue;
    // Smoothed over 0.1 s.
    std::vector<double> smooth(m.size());
    for (size_t i = 0, lo = 0, hi = 0; i < m.size(); ++i) {
      while (t[lo] < t[i] - 0.05) ++lo;
      while (hi + 1 < m.size() && t[hi + 1] <= t[i] + 0.05) ++hi;
      double sum = 0;
      for (size_t j = lo; j <= hi; ++j) sum += m[j];
      smooth[i] = sum / double(hi - lo + 1);
    }
    const double span = t.back() - t.front();
    const double lag = std::min(lag_s, 0.5 * span);
    if (lag <= 0.05) continue;
    double squares = 0;
    int pairs = 0;
    for (size_t i = 0, j = 0; i < t.size(); ++i) {
      while (j < t.size() && t[j] < t[i] + lag) ++j;
      if (j == t.size()) break;
      squares += std::pow(smooth[j] - smooth[i], 2);
      ++pairs;
    }
    if (pairs < 5) continue;
    // Beyond the lags the plateau holds, a wander grows like a random walk.
    const double structure = squares / pairs * std::max(1.0, lag_s / lag);
    // A plateau holds only a few independent stretches of the lag: the
    // wander read from them may be well below the source's. Its upper
    // one-sigma bound, by the chi-square of that many stretches.
    worst = std::max(worst, std::sqrt(structure * UpperVarianceFactor(span / lag)));
  }
  return worst;
}

}  // namespace sonavel
