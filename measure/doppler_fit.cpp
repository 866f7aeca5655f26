#include "measure/doppler_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <map>
#include <unsupported/Eigen/NonLinearOptimization>

#include "physics/sound_physics.h"

namespace sonavel {
namespace {

constexpr double kHuber = 1.345;
constexpr double kOutlier = 6.0;  // scatters from the curve beyond which a point is left out
// Blocks of time whose errors are taken as shared: at least this long, and
// twice as long as the residuals stay correlated (a ground reflection's
// fringes, the engine's wander), up to the longest.
constexpr double kBlockSeconds = 0.25;
constexpr double kLongestBlock = 2.0;
constexpr double kMaxSpeedShare = 0.95;   // of the speed of sound
constexpr double kFrequencyBias = 6e-5;   // relative, one standard deviation
constexpr int kMostRounds = 4;            // of reweighting
constexpr double kSettled = 1e-7;         // a round that moves no parameter further ends it
constexpr double kRankThreshold = 1e-12;  // relative pivot below which a direction is lost

// The parameters as the solver sees them: the speed through a logistic so it
// stays between 0 and 0.95 c, the distance through its logarithm.
struct Packed {
  static Eigen::VectorXd Pack(const DopplerParameters& p, double c, int terms) {
    Eigen::VectorXd x(4 + terms);
    const double share = std::clamp(p.v / (kMaxSpeedShare * c), 1e-6, 1 - 1e-6);
    x(0) = std::log(share / (1 - share));
    x(1) = std::log(std::max(p.d, 1e-3));
    x(2) = p.t0;
    x(3) = p.f0;
    if (terms > 0) x(4) = p.drift;
    if (terms > 1) x(5) = p.drift2;
    return x;
  }
  static DopplerParameters Unpack(const Eigen::VectorXd& x, double c) {
    DopplerParameters p;
    p.v = kMaxSpeedShare * c / (1 + std::exp(-x(0)));
    p.d = std::exp(x(1));
    p.t0 = x(2);
    p.f0 = x(3);
    p.drift = x.size() > 4 ? x(4) : 0.0;
    p.drift2 = x.size() > 5 ? x(5) : 0.0;
    return p;
  }
};

// CurveHz's arithmetic, in its order, from the emission offset u and the
// Doppler factor there.
inline double CurveFrom(double f0, double drift, double drift2, double harmonic, double u,
                        double factor) {
  return harmonic * f0 * (1.0 + drift * u + drift2 * u * u) * factor;
}
inline double CurveFrom(const DopplerParameters& p, double harmonic, double u, double factor) {
  return CurveFrom(p.f0, p.drift, p.drift2, harmonic, u, factor);
}

double Model(const DopplerParameters& p, const TrackedPoint& point, double c) {
  return CurveHz(p, point.harmonic, point.time_s, c);
}

// Weighted residuals of the used points for Eigen's Levenberg-Marquardt.
// The Jacobian is taken by differences; of its columns only the speed's, the
// distance's and the time's move the emission offsets and Doppler factors,
// so the others reuse those of the point it is taken at, and that point's
// residuals are the solver's last evaluation. The values are the same as
// evaluating every column whole.
struct Residuals {
  using Scalar = double;
  enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
  using InputType = Eigen::VectorXd;
  using ValueType = Eigen::VectorXd;
  using JacobianType = Eigen::MatrixXd;

  Residuals(const std::vector<TrackedPoint>& points, const std::vector<double>& scale, double c,
            int n_inputs)
      : points(points), scale(scale), c(c), n_inputs(n_inputs) {
    // The points' fields side by side, so that the loops over them vectorise.
    time_.reserve(points.size());
    heard_.reserve(points.size());
    harmonic_.reserve(points.size());
    for (const TrackedPoint& point : points) {
      time_.push_back(point.time_s);
      heard_.push_back(point.frequency_hz);
      harmonic_.push_back(point.harmonic);
    }
  }

  const std::vector<TrackedPoint>& points;
  const std::vector<double>& scale;  // sqrt(weight) / scatter of each point
  double c;
  int n_inputs;

  int inputs() const { return n_inputs; }
  int values() const { return static_cast<int>(points.size()); }
  int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& out) const {
    Evaluate(x, out, last_offset_, last_factor_);
    last_x_ = x;
    last_out_ = out;
    return 0;
  }
  int df(const Eigen::VectorXd& x, Eigen::MatrixXd& jacobian) const {
    if (last_x_.size() != x.size() || !(last_x_.array() == x.array()).all()) {
      Eigen::VectorXd out(values());
      (*this)(x, out);
    }
    const Eigen::VectorXd& base = last_out_;
    Eigen::VectorXd moved(values());
    std::vector<double> offset, factor;
    for (Eigen::Index j = 0; j < x.size(); ++j) {
      const double h = 1e-7 * std::max(1.0, std::fabs(x(j)));
      Eigen::VectorXd step = x;
      step(j) += h;
      if (j < 3) {
        Evaluate(step, moved, offset, factor);
      } else {
        const DopplerParameters p = Packed::Unpack(step, c);
        const size_t n = points.size();
        const double *heard = heard_.data(), *harmonic = harmonic_.data(), *weight = scale.data(),
                     *offsets = last_offset_.data(), *factors = last_factor_.data();
        const double f0 = p.f0, drift = p.drift, drift2 = p.drift2;
        double* out = moved.data();
        for (size_t i = 0; i < n; ++i)
          out[i] = weight[i] *
                   (heard[i] - CurveFrom(f0, drift, drift2, harmonic[i], offsets[i], factors[i]));
      }
      jacobian.col(j) = (moved - base) / h;
    }
    return 0;
  }

 private:
  void Evaluate(const Eigen::VectorXd& x, Eigen::VectorXd& out, std::vector<double>& offset,
                std::vector<double>& factor) const {
    const DopplerParameters p = Packed::Unpack(x, c);
    const size_t n = points.size();
    offset.resize(n);
    factor.resize(n);
    EvaluatePoints(p, c, n, time_.data(), heard_.data(), harmonic_.data(), scale.data(), out.data(),
                   offset.data(), factor.data());
  }

  // The loop of Evaluate over arrays that do not overlap, so that it vectorises.
  static void EvaluatePoints(const DopplerParameters& p, double sound, size_t n,
                             const double* __restrict time, const double* __restrict heard,
                             const double* __restrict harmonic, const double* __restrict weight,
                             double* __restrict result, double* __restrict offsets,
                             double* __restrict factors) {
    const double v = p.v, distance = p.d, t0 = p.t0;
    const double f0 = p.f0, drift = p.drift, drift2 = p.drift2;
    for (size_t i = 0; i < n; ++i) {
      const double u = EmissionOffset(time[i] - t0, v, distance, sound);
      const double d = DopplerFactor(u, v, distance, sound);
      offsets[i] = u;
      factors[i] = d;
      result[i] = weight[i] * (heard[i] - CurveFrom(f0, drift, drift2, harmonic[i], u, d));
    }
  }

  std::vector<double> time_, heard_, harmonic_;
  // The last point evaluated, with its residuals, offsets and factors.
  mutable Eigen::VectorXd last_x_, last_out_;
  mutable std::vector<double> last_offset_, last_factor_;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  auto middle = values.begin() + values.size() / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The 97.5 % point of Student's t with `dof` degrees of freedom (close enough
// for intervals: exact at infinity, within 1 % from 5 on).
double StudentT975(double dof) {
  if (dof < 1) dof = 1;
  return 1.959964 + 2.37227 / dof + 2.82 / (dof * dof) + 2.5 / (dof * dof * dof);
}

// How long the residuals stay alike: from the autocorrelation of their mean
// over the harmonics, frame by frame.
double BlockSeconds(const std::vector<TrackedPoint>& points, const Eigen::VectorXd& residuals) {
  std::map<double, std::pair<double, int>> by_time;
  for (size_t i = 0; i < points.size(); ++i) {
    if (!points[i].used) continue;
    auto& [sum, count] = by_time[points[i].time_s];
    sum += residuals(static_cast<Eigen::Index>(i));
    ++count;
  }
  if (by_time.size() < 20) return kBlockSeconds;
  std::vector<double> times, mean;
  for (const auto& [time, sum_count] : by_time) {
    times.push_back(time);
    mean.push_back(sum_count.first / sum_count.second);
  }
  const double step = (times.back() - times.front()) / double(times.size() - 1);
  double variance = 0;
  for (double m : mean) variance += m * m;
  if (!(variance > 0) || !(step > 0)) return kBlockSeconds;
  const int max_lag =
      std::min(static_cast<int>(mean.size() / 4), static_cast<int>(kLongestBlock / 2 / step));
  for (int lag = 1; lag <= max_lag; ++lag) {
    double sum = 0;
    for (size_t i = 0; i + lag < mean.size(); ++i) sum += mean[i] * mean[i + lag];
    if (sum / variance < 0.2) return std::clamp(2 * lag * step, kBlockSeconds, kLongestBlock);
  }
  return kLongestBlock;
}

bool Converged(Eigen::LevenbergMarquardtSpace::Status status) {
  using namespace Eigen::LevenbergMarquardtSpace;
  return status == RelativeReductionTooSmall || status == RelativeErrorTooSmall ||
         status == RelativeErrorAndReductionTooSmall || status == CosinusTooSmall ||
         status == FtolTooSmall || status == XtolTooSmall || status == GtolTooSmall;
}

}  // namespace

double CurveHz(const DopplerParameters& p, int harmonic, double t, double c) {
  const double u = EmissionOffset(t - p.t0, p.v, p.d, c);
  return CurveFrom(p, harmonic, u, DopplerFactor(u, p.v, p.d, c));
}

DopplerFitResult FitDoppler(std::vector<TrackedPoint>& points, double c,
                            const DopplerParameters& start, int pitch_terms) {
  DopplerFitResult result;
  pitch_terms = std::clamp(pitch_terms, 0, 2);
  Eigen::VectorXd x = Packed::Pack(start, c, pitch_terms);
  const int n_params = static_cast<int>(x.size());
  const size_t n = points.size();
  std::map<int, double> scatter;  // Hz, per harmonic
  for (const TrackedPoint& point : points) scatter[point.harmonic] = 0.002 * point.frequency_hz;
  std::vector<double> weight(n, 1.0), scale(n, 1.0);
  auto rescale = [&] {
    for (size_t i = 0; i < n; ++i) scale[i] = std::sqrt(weight[i]) / scatter[points[i].harmonic];
  };
  // Each harmonic's scatter from its own residuals about the curve at x,
  // then the weights: stray peaks weigh nothing from the first solve on.
  auto reweigh = [&] {
    const DopplerParameters p = Packed::Unpack(x, c);
    std::map<int, std::vector<double>> by_harmonic;
    std::vector<double> error(n);
    for (size_t i = 0; i < n; ++i) {
      error[i] = points[i].frequency_hz - Model(p, points[i], c);
      by_harmonic[points[i].harmonic].push_back(std::fabs(error[i]));
    }
    for (auto& [k, errors] : by_harmonic)
      scatter[k] = std::max(1.4826 * Median(errors), 1e-4 * k * p.f0 * 0.01);
    for (size_t i = 0; i < n; ++i) {
      const double z = std::fabs(error[i]) / scatter[points[i].harmonic];
      weight[i] = z > kOutlier ? 0.0 : z > kHuber ? kHuber / z : 1.0;
      points[i].used = weight[i] > 0;
    }
  };
  reweigh();
  bool solved = false;
  // Reweighting until the weights no longer move the curve.
  for (int round = 0; round < kMostRounds; ++round) {
    rescale();
    Residuals residuals{points, scale, c, n_params};
    Eigen::LevenbergMarquardt<Residuals> solver(residuals);
    solver.parameters.maxfev = 200;  // a round that has not settled by then hands on to the next
    solver.parameters.xtol = 1e-12;
    solver.parameters.ftol = 1e-12;
    const Eigen::VectorXd before = x;
    const auto status = solver.minimize(x);
    result.solver_status = static_cast<int>(status);
    solved = Converged(status) && x.allFinite();
    if (!x.allFinite()) break;
    const bool settled =
        ((x - before).cwiseAbs().array() <= kSettled * (1.0 + before.cwiseAbs().array())).all();
    reweigh();
    if (settled && round > 0) break;
  }
  rescale();
  result.p = Packed::Unpack(x, c);
  result.pitch_terms = pitch_terms;
  result.with_drift = pitch_terms > 0;

  // The Jacobian of the weighted residuals and the sums the intervals need.
  Residuals residuals{points, scale, c, n_params};
  Eigen::VectorXd r(n);
  Eigen::MatrixXd jacobian(n, n_params);
  residuals(x, r);
  residuals.df(x, jacobian);
  result.used = static_cast<int>(
      std::count_if(points.begin(), points.end(), [](const TrackedPoint& p) { return p.used; }));
  result.weighted_rss = r.squaredNorm();
  double relative = 0.0;
  std::map<int, std::vector<double>> flat;
  for (size_t i = 0; i < n; ++i) {
    if (!points[i].used) continue;
    relative += std::pow(
        (points[i].frequency_hz - Model(result.p, points[i], c)) / points[i].frequency_hz, 2);
    flat[points[i].harmonic].push_back(points[i].frequency_hz);
  }
  result.relative_scatter = result.used > 0 ? std::sqrt(relative / result.used) : 0.0;
  std::map<int, double> flat_level;  // each harmonic's once: per point it made the fit quadratic
  for (const auto& [k, frequencies] : flat) flat_level[k] = Median(frequencies);
  for (size_t i = 0; i < n; ++i) {
    if (!points[i].used) continue;
    const double level = flat_level[points[i].harmonic];
    result.flat_rss += std::pow(scale[i] * (points[i].frequency_hz - level), 2);
  }

  // Errors are shared within a block of time (overlapping frames, the
  // engine's wander, all harmonics at once): the scatter of the blocks' sums
  // gives the covariance (a sandwich over blocks), never below the
  // covariance of independent points.
  // An ill-posed fit (a parameter the points cannot tell apart from the
  // others) shows as a rank the decomposition finds short.
  // The parameters' scales differ by many orders (a speed's logit, a tone
  // in Hz), so the normal matrix is equilibrated before its rank is judged.
  const Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
  const Eigen::VectorXd unit = normal.diagonal().cwiseMax(1e-300).cwiseSqrt().cwiseInverse();
  const Eigen::MatrixXd equilibrated = unit.asDiagonal() * normal * unit.asDiagonal();
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(equilibrated);
  qr.setThreshold(kRankThreshold);
  result.rank = static_cast<int>(qr.rank());
  result.converged = solved && qr.rank() == n_params && result.used > n_params;
  if (!result.converged) return result;
  const Eigen::MatrixXd bread = unit.asDiagonal() * qr.inverse() * unit.asDiagonal();
  const double block_seconds = BlockSeconds(points, r);
  std::map<long, Eigen::VectorXd> blocks;
  for (size_t i = 0; i < n; ++i) {
    if (!points[i].used) continue;
    const long block = static_cast<long>(std::floor(points[i].time_s / block_seconds));
    auto [at, fresh] = blocks.try_emplace(block, Eigen::VectorXd::Zero(n_params));
    at->second +=
        jacobian.row(static_cast<Eigen::Index>(i)).transpose() * r(static_cast<Eigen::Index>(i));
  }
  Eigen::MatrixXd meat = Eigen::MatrixXd::Zero(n_params, n_params);
  for (const auto& [block, sum] : blocks) meat += sum * sum.transpose();
  const double groups = static_cast<double>(blocks.size());
  const double dof = std::max(1.0, double(result.used - n_params));
  Eigen::MatrixXd covariance =
      bread * meat * bread * (groups / std::max(1.0, groups - 1)) * (double(result.used - 1) / dof);
  const Eigen::MatrixXd independent = bread * (result.weighted_rss / dof);
  const double t = StudentT975(groups - 1);
  // Besides the scatter, the tracked frequencies carry a bias no scatter
  // shows: interference with the ground's reflection and the window's
  // response to a sweeping tone shift approach and recede apart by about
  // kFrequencyBias of the frequency, which moves the speed by c/2 of that.
  const double share = result.p.v / (kMaxSpeedShare * c);
  const double speed_bias = kFrequencyBias * c / 2;
  const double systematic[] = {std::pow(speed_bias / (kMaxSpeedShare * c * share * (1 - share)), 2),
                               0.0,
                               0.0,
                               std::pow(kFrequencyBias * result.p.f0, 2),
                               0.0,
                               0.0};
  auto interval = [&](int j) {
    const double sigma = std::sqrt(std::max(covariance(j, j), independent(j, j)) + systematic[j]);
    Eigen::VectorXd low = x, high = x;
    low(j) -= t * sigma;
    high(j) += t * sigma;
    return std::pair{Packed::Unpack(low, c), Packed::Unpack(high, c)};
  };
  {
    auto [low, high] = interval(0);
    result.v = {result.p.v, low.v, high.v};
  }
  {
    auto [low, high] = interval(1);
    result.d = {result.p.d, low.d, high.d};
  }
  {
    auto [low, high] = interval(2);
    result.t0 = {result.p.t0, low.t0, high.t0};
  }
  {
    auto [low, high] = interval(3);
    result.f0 = {result.p.f0, low.f0, high.f0};
  }
  return result;
}

}  // namespace sonavel
