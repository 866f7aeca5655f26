/*
 * Holds the transformed frames of a stretch and finds tone lines in them. A span that owns its
 * memory must have a frame computed before FindPeak reads it, because that memory starts unset.
 * FindPeak measures one peak in one frame; FollowLine steers by the peaks it has found, while
 * TrackAlong looks near a curve given beforehand. Both append to the caller's points and add
 * nothing for a frame without a peak.
 */
#include "measure/tone_tracker.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace sonavel {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Rounds the size up to whole huge pages, as the aligned allocation needs a multiple of its
// alignment: 600,000 floats, 2,400,000 bytes, take two pages. A count of 0 still gets one. The
// madvise is a hint whose result is ignored, so ordinary pages serve as well.
float* HugeFloats(size_t count) {
  const size_t bytes =
      std::max(kHugePage, (count * sizeof(float) + kHugePage - 1) / kHugePage * kHugePage);
  void* memory = std::aligned_alloc(kHugePage, bytes);
  if (memory == nullptr) throw std::bad_alloc();
  ::madvise(memory, bytes, MADV_HUGEPAGE);
  return static_cast<float*>(memory);
}

}  // namespace

// Memory from aligned_alloc goes back through free; the default delete[] would not match it.
void FrameSpan::Freer::operator()(float* p) const { std::free(p); }

FrameSpan::FrameSpan(MeasuringTransform& transform, int64_t first, int64_t count)
    : transform_(transform),
      first_(first),
      count_(count),
      bins_(transform.BinCount()),
      own_level_(HugeFloats(static_cast<size_t>(count) * bins_)),
      own_whitened_(HugeFloats(static_cast<size_t>(count) * bins_)),
      level_(own_level_.get()),
      whitened_(own_whitened_.get()),
      done_(static_cast<size_t>(count), false) {}

// The owning pointers stay null and the views point into the other span's memory: a stretch from
// frame 130 of a span from 100, with 50 bins, starts 1500 floats in. Every frame is marked done,
// so ComputeMissing leaves the shared levels alone.
FrameSpan::FrameSpan(const FrameSpan& whole, int64_t first, int64_t count)
    : transform_(whole.transform_),
      first_(first),
      count_(count),
      bins_(whole.bins_),
      level_(whole.level_ + (first - whole.first_) * whole.bins_),
      whitened_(whole.whitened_ + (first - whole.first_) * whole.bins_),
      done_(static_cast<size_t>(count), true) {}

void FrameSpan::Compute(int64_t frame) {
  const size_t i = static_cast<size_t>(frame - first_);
  transform_.Frame(frame, &level_[i * bins_], &whitened_[i * bins_]);
  done_[i] = true;
}

void FrameSpan::ComputeMissing() {
  for (int64_t i = 0; i < count_; ++i)
    if (!done_[i]) {
      transform_.Frame(first_ + i, &level_[i * bins_], &whitened_[i * bins_]);
      done_[i] = true;
    }
}

bool FindPeak(const FrameSpan& span, int64_t frame, double expected_hz, double half_width_hz,
              double min_db, Peak& peak) {
  const MeasuringTransform& t = span.Transform();
  const int bins = t.BinCount();
  // The expected place in bins of the band, fractional: with 2 Hz bins and a first bin of 15, 100
  // Hz lies at 35.
  const double centre = expected_hz / t.BinHz() - t.FirstBin();
  const double half = std::max(1.5, half_width_hz / t.BinHz());
  // The band's outermost bins are left out, because the parabola needs a neighbour on either side.
  const int lo = std::max(1, static_cast<int>(std::ceil(centre - half)));
  const int hi = std::min(bins - 2, static_cast<int>(std::floor(centre + half)));
  if (lo > hi) return false;
  const float* white = span.Whitened(frame);
  const float* level = span.Level(frame);
  int best = -1;
  // The whitened level decides whether a bin qualifies, the plain level which of those wins.
  for (int b = lo; b <= hi; ++b)
    if (white[b] >= min_db && (best < 0 || level[b] > level[best])) best = b;
  // A best bin with a higher neighbour is the flank of something outside the window or under
  // min_db, not a peak.
  if (best < 0 || level[best] < level[best - 1] || level[best] < level[best + 1]) return false;
  // A Gaussian window makes a tone's peak a parabola in log level.
  const double l = level[best - 1], m = level[best], r = level[best + 1];
  const double curvature = l - 2 * m + r;
  // Levels 10, 20, 16 give a curvature of -14 and an offset of 0.21 bins towards the higher side.
  // A flat top has no curvature and keeps the bin's centre.
  const double offset = curvature < 0 ? std::clamp(0.5 * (l - r) / curvature, -0.5, 0.5) : 0.0;
  peak.hz = t.BinFrequency(best + offset);
  peak.db = white[best];
  peak.level_db = m - 0.25 * (l - r) * offset;
  return true;
}

void FollowLine(const FrameSpan& span, int harmonic, int64_t seed_frame, double seed_hz,
                int direction, int64_t stop, double min_db, std::vector<TrackedPoint>& points) {
  const MeasuringTransform& t = span.Transform();
  // The loop below ends on equality, so direction must be 1 or -1 and the seed must not lie beyond
  // this end.
  const int64_t end = direction > 0 ? std::min(stop, span.First() + span.Count())
                                    : std::max(stop, span.First() - 1);
  const int max_gap = static_cast<int>(std::lround(0.5 / t.Hop()));
  double last_hz = seed_hz, slope = 0.0;  // Hz per frame
  int64_t last_frame = seed_frame;
  bool seeded = false;
  for (int64_t f = seed_frame; f != end; f += direction) {
    const int64_t gap = (f - last_frame) * direction;
    if (seeded && gap > max_gap) break;
    // The frame difference is signed, so the slope holds in both directions: from 400 Hz at frame
    // 50 with slope 2, frame 47 is expected at 394 Hz.
    const double predicted = last_hz + slope * (f - last_frame);
    // Before the line is found, a wide window; along it, the prediction's
    // error grows with the sweep and the frames skipped.
    const double width =
        seeded ? std::max(0.004 * predicted, 1.5 * t.BinHz()) + std::fabs(slope) * (0.5 + gap)
               : 0.015 * seed_hz;
    Peak peak;
    if (!FindPeak(span, f, predicted, width, min_db, peak)) {
      // Without a first peak within about half a second of the seed, the search gives up.
      if (!seeded && std::abs(f - seed_frame) > max_gap) break;
      continue;
    }
    // The first peak sets no slope, as the seed's frequency was not measured here. Later ones are
    // averaged in: steady steps of 2 Hz per frame give 1, then 1.5.
    if (seeded) {
      const double new_slope = (peak.hz - last_hz) / double(f - last_frame);
      slope = 0.5 * slope + 0.5 * new_slope;
    }
    seeded = true;
    last_hz = peak.hz;
    last_frame = f;
    points.push_back({t.FrameTime(f), peak.hz, harmonic, true, peak.level_db});
  }
}

void TrackAlong(const FrameSpan& span, int harmonic, const std::function<double(double)>& curve_hz,
                double relative_width, double min_db, std::vector<TrackedPoint>& points,
                int64_t first, int64_t stop) {
  const MeasuringTransform& t = span.Transform();
  const int64_t end = span.First() + span.Count();
  // A negative bound means the span's own; others are clipped to the span.
  first = first < 0 ? span.First() : std::max(first, span.First());
  stop = stop < 0 ? end : std::min(stop, end);
  for (int64_t f = first; f < stop; ++f) {
    const double time = t.FrameTime(f);
    const double expected = curve_hz(time);
    Peak peak;
    if (FindPeak(span, f, expected, std::max(relative_width * expected, 1.5 * t.BinHz()), min_db,
                 peak))
      points.push_back({time, peak.hz, harmonic, true, peak.level_db});
  }
}

}  // namespace sonavel
