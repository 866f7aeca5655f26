#include "measure/line_snap.h"

#include <algorithm>
#include <cmath>

namespace sonavel {
namespace {

// What the frequency of a steady tone may still move within one window
// (drift, a slow sweep), in bins: the least uncertainty a snap claims.
constexpr double kFloorBins = 0.02;

// The standard deviation of a bin's level in dB from noise whose power is
// `above_noise_db` below the bin's (the whitened level counts over the noise
// median, which is ln 2 of the noise's mean power).
double LevelSigmaDb(double above_noise_db) {
  const double snr = std::max(std::pow(10.0, above_noise_db / 10.0) * std::log(2.0), 1.0);
  return 20.0 / std::log(10.0) / std::sqrt(2.0 * snr);
}

}  // namespace

LineSnapper::LineSnapper(const RecordingSamples& recording)
    : transform_(recording, 0.0, recording.SampleRate() / 2.0),
      level_db_(transform_.BinCount()),
      whitened_db_(transform_.BinCount()) {}

std::optional<LineSnapper::Peak> LineSnapper::PeakNear(int64_t frame, double hz,
                                                       double half_width_hz) {
  transform_.Frame(frame, level_db_.data(), whitened_db_.data());
  const double bin_hz = transform_.BinHz();
  const int first = transform_.FirstBin();
  const int lo = std::max(1, static_cast<int>(std::ceil((hz - half_width_hz) / bin_hz)) - first);
  const int hi = std::min(transform_.BinCount() - 2,
                          static_cast<int>(std::floor((hz + half_width_hz) / bin_hz)) - first);
  int best = -1;
  for (int b = lo; b <= hi; ++b) {
    const float level = level_db_[b];
    if (whitened_db_[b] < kMinAboveNoiseDb || level < level_db_[b - 1] || level <= level_db_[b + 1])
      continue;
    if (best < 0 ||
        std::abs(transform_.BinFrequency(b) - hz) < std::abs(transform_.BinFrequency(best) - hz))
      best = b;
  }
  if (best < 0) return std::nullopt;

  // The vertex of the parabola through the three log levels, and how the
  // noise on each level moves it.
  const double a = level_db_[best - 1], b = level_db_[best], c = level_db_[best + 1];
  const double curvature = a - 2 * b + c;  // < 0 at a peak
  if (curvature >= 0) return std::nullopt;
  const double offset = 0.5 * (a - c) / curvature;
  const double da = 0.5 / curvature - 0.5 * (a - c) / (curvature * curvature);
  const double db = (a - c) / (curvature * curvature);
  const double dc = -0.5 / curvature - 0.5 * (a - c) / (curvature * curvature);
  auto sigma = [&](int bin) { return LevelSigmaDb(whitened_db_[bin]); };
  const double spread = std::hypot(da * sigma(best - 1), db * sigma(best), dc * sigma(best + 1));
  return Peak{transform_.BinFrequency(best + offset), std::hypot(spread, kFloorBins) * bin_hz,
              whitened_db_[best]};
}

std::optional<SnappedLine> LineSnapper::Snap(double time_s, double hz, double half_width_hz) {
  if (transform_.FrameCount() <= 0 || transform_.BinCount() < 3) return std::nullopt;
  const int64_t centre =
      std::clamp<int64_t>(std::llround((time_s - transform_.FrameTime(0)) / transform_.Hop()), 0,
                          transform_.FrameCount() - 1);
  const std::optional<Peak> seed = PeakNear(centre, hz, half_width_hz);
  if (!seed) return std::nullopt;

  // Along the line both ways, each frame's peak near the last one's, until
  // the line fades or the span ends.
  struct Point {
    double dt, hz;
  };
  std::vector<Point> points = {{0.0, seed->hz}};
  const int64_t reach = std::llround(kSpanSeconds / transform_.Hop());
  const double step_hz = 1.5 * transform_.BinHz();
  for (int direction : {-1, 1}) {
    double last = seed->hz;
    for (int64_t k = 1; k <= reach; ++k) {
      const int64_t frame = centre + direction * k;
      if (frame < 0 || frame >= transform_.FrameCount()) break;
      const std::optional<Peak> peak = PeakNear(frame, last, step_hz);
      if (!peak) break;
      points.push_back({direction * k * transform_.Hop(), peak->hz});
      last = peak->hz;
    }
  }

  SnappedLine line;
  line.hz = seed->hz;
  line.sigma_hz = seed->sigma_hz;
  line.above_noise_db = seed->above_noise_db;
  line.frames = 1;
  if (points.size() < 5) return line;

  // f(t) = a + b dt by least squares; a is the line at the moment.
  const double n = static_cast<double>(points.size());
  double st = 0, sf = 0;
  for (const Point& p : points) st += p.dt, sf += p.hz;
  const double mt = st / n, mf = sf / n;
  double stt = 0, stf = 0;
  for (const Point& p : points) stt += (p.dt - mt) * (p.dt - mt), stf += (p.dt - mt) * (p.hz - mf);
  const double slope = stt > 0 ? stf / stt : 0;
  const double at_moment = mf - slope * mt;
  double squares = 0;
  for (const Point& p : points) {
    const double r = p.hz - (at_moment + slope * p.dt);
    squares += r * r;
  }
  const double scatter = std::sqrt(squares / (n - 2));
  // Overlapping windows share their noise: about one independent peak per
  // effective window length, 2 sqrt(pi) sigma.
  const double independent =
      std::max(2.0, n * transform_.Hop() / (2 * std::sqrt(M_PI) * transform_.WindowSigmaSeconds()));
  const double spread = scatter * std::sqrt(1 / independent + mt * mt / stt * n / independent);
  line.hz = at_moment;
  line.sigma_hz = std::hypot(spread, kFloorBins * transform_.BinHz());
  line.frames = static_cast<int>(points.size());
  return line;
}

}  // namespace sonavel
