#include "measure/pass_search.h"

#include <algorithm>
#include <cmath>

#include "measure/in_chunks.h"

namespace sonavel {
namespace {

using pass_search::kHarmonics;
using pass_search::kLineCap;
using pass_search::kLogStep;

template <int N>
void AboveZero(const float* __restrict level, float* __restrict above) {
  for (int i = 0; i < N; ++i) above[i] = std::max(0.0f, level[i]);
}

template <int N>
void Maxima(const float* __restrict a, const float* __restrict b, float* __restrict most) {
  for (int i = 0; i < N; ++i) most[i] = std::max(a[i], b[i]);
}

// Adds each log bin's level, the larger of its span's two windows', capped.
// Gathered first, then in separate loops, which the compiler makes vector
// code of.
template <int N>
void Pooled(const float* __restrict window_max, const int* __restrict first,
            const int* __restrict second, float* __restrict pooled) {
  float a[N], b[N], level[N];
  for (int i = 0; i < N; ++i) a[i] = window_max[first[i]];
  for (int i = 0; i < N; ++i) b[i] = window_max[second[i]];
  for (int i = 0; i < N; ++i) level[i] = std::max(a[i], b[i]);
  for (int i = 0; i < N; ++i) level[i] = std::min(level[i], kLineCap);
  for (int i = 0; i < N; ++i) pooled[i] += level[i];
}

// A step's evidence: the pooled levels of the first `harmonics` harmonics,
// summed in their order, over the frames.
template <int N>
void HarmonicMeans(const float* __restrict pooled, const int* __restrict shift, int harmonics,
                   float frames, float* __restrict mean) {
  float sum[N] = {};
  for (int k = 0; k < harmonics; ++k)
    for (int i = 0; i < N; ++i) sum[i] += pooled[i + shift[k]];
  for (int i = 0; i < N; ++i) mean[i] = sum[i] / frames;
}

template <int N>
void RunningSums(const double* __restrict before, const float* __restrict step,
                 double* __restrict after) {
  for (int i = 0; i < N; ++i) after[i] = before[i] + step[i];
}

// The mean level over a window of steps, from the running sums at its ends.
template <int N>
void WindowMeans(const double* __restrict start, const double* __restrict end, double steps,
                 float* __restrict mean) {
  for (int i = 0; i < N; ++i) mean[i] = static_cast<float>((end[i] - start[i]) / steps);
}

template <int N>
void Changes(const float* __restrict approach, const float* __restrict recede,
             float* __restrict rise, float* __restrict fall) {
  for (int i = 0; i < N; ++i) {
    rise[i] = recede[i] - approach[i];
    fall[i] = approach[i] - recede[i];
  }
}

// The largest of x[i], x[i + 2], ... x[i + 2 (width - 1)] as far as n, for
// every i: windows doubled from one entry until the last step joins two
// that overlap. In `one` or `other` (each n long), or x itself.
const float* EverySecondMaxima(const float* x, int n, int width, float* one, float* other) {
  const float* from = x;
  float* to = one;
  const auto widen = [&](int offset) {  // to[i]: from[i] and from[i + offset]
    const int both = std::clamp(n - offset, 0, n);
    InChunks(0, both, [&](int i, auto chunk) {
      Maxima<decltype(chunk)::value>(from + i, from + i + offset, to + i);
    });
    std::copy(from + both, from + n, to + both);
    from = to;
    to = to == one ? other : one;
  };
  int span = 1;  // entries in each window so far
  for (; 2 * span <= width; span *= 2) widen(2 * span);
  if (span < width) widen(2 * (width - span));
  return from;
}

}  // namespace

namespace pass_search {

int GuardSteps(double guard_s, double step_s) {
  return std::max(1, static_cast<int>(std::lround(guard_s / step_s)));
}

int PlateauSteps(double guard_s, double step_s) {
  return std::max(4, static_cast<int>(std::lround(std::max(1.0, guard_s) / step_s)));
}

}  // namespace pass_search

HarmonicEvidence::HarmonicEvidence(double first_hz, double last_hz, double band_first_hz,
                                   double bin_hz, int band_bins, int frames_per_step, double step_s,
                                   double first_time_s)
    : first_hz_(first_hz),
      frames_per_step_(std::max(1, frames_per_step)),
      step_s_(step_s),
      first_time_s_(first_time_s) {
  log_bins_ = std::max(1, static_cast<int>(std::log(last_hz / first_hz) / kLogStep) + 1);
  // Each log bin's span of linear bins, and the two windows of a power of
  // two bins, the largest that fits, from either end of it.
  band_bins_ = std::max(1, band_bins);
  span_first_.resize(log_bins_);
  span_second_.resize(log_bins_);
  for (int j = 0; j < log_bins_; ++j) {
    const double f = Hz(j);
    const double lo = f * std::exp(-kLogStep / 2) / bin_hz - band_first_hz / bin_hz;
    const double hi = f * std::exp(kLogStep / 2) / bin_hz - band_first_hz / bin_hz;
    const int first = std::clamp(static_cast<int>(std::floor(lo + 0.5)), 0, band_bins - 1);
    const int last = std::clamp(static_cast<int>(std::floor(hi + 0.5)), first, band_bins - 1);
    int level = 0;
    while (2 << level <= last - first + 1) ++level;
    span_levels_ = std::max(span_levels_, level + 1);
    span_first_[j] = level * band_bins_ + first;
    span_second_[j] = level * band_bins_ + last - (1 << level) + 1;
  }
  span_max_.assign(static_cast<size_t>(span_levels_) * band_bins_, 0.0f);
  for (int k = 1; k <= kHarmonics; ++k)
    harmonic_shift_.push_back(static_cast<int>(std::lround(std::log(double(k)) / kLogStep)));
  pooled_.assign(log_bins_, 0.0f);
  last_step_.assign(log_bins_, 0.0f);
  for (double guard_s : pass_search::kGuards)
    reach_ = std::max(reach_, pass_search::GuardSteps(guard_s, step_s_) +
                                  pass_search::PlateauSteps(guard_s, step_s_));
  // A closest approach scored when its last window ends reads sums as far
  // back as its first window's start: twice the reach, both ends included.
  ring_rows_ = 2 * reach_ + 1;
  sums_.assign(static_cast<size_t>(ring_rows_) * log_bins_, 0.0);
  scratch_ = Scratch(log_bins_);
}

HarmonicEvidence::Scratch::Scratch(int bins)
    : approach(bins), recede(bins), rise(bins), fall(bins), wider(bins), widest(bins) {}

double HarmonicEvidence::Hz(double log_bin) const {
  return first_hz_ * std::exp(log_bin * kLogStep);
}

const double* HarmonicEvidence::Sums(int step) const {
  return &sums_[static_cast<size_t>(step % ring_rows_) * log_bins_];
}

void HarmonicEvidence::AddFrame(const float* whitened_db) {
  // A log bin's level is the largest of 0 and its span's levels (a level
  // below 0, or NaN, counts as 0); the largest over windows of 1, 2, 4...
  // bins first, so that every span is two windows. Of values neither
  // negative nor NaN, the largest is the same whatever the order it is
  // taken in.
  float* most = span_max_.data();
  InChunks(0, band_bins_, [&](int b, auto chunk) {
    AboveZero<decltype(chunk)::value>(whitened_db + b, most + b);
  });
  for (int level = 1; level < span_levels_; ++level) {
    const float* from = most + (level - 1) * band_bins_;
    float* to = most + level * band_bins_;
    const int half = 1 << (level - 1);
    const int both = std::max(0, band_bins_ - half);
    InChunks(0, both, [&](int b, auto chunk) {
      Maxima<decltype(chunk)::value>(from + b, from + b + half, to + b);
    });
    std::copy(from + both, from + band_bins_, to + both);  // windows past the band: never read
  }
  InChunks(0, log_bins_, [&](int j, auto chunk) {
    Pooled<decltype(chunk)::value>(most, span_first_.data() + j, span_second_.data() + j,
                                   pooled_.data() + j);
  });
  if (++pooled_frames_ == frames_per_step_) FinishStep();
}

void HarmonicEvidence::FinishStep() {
  const float frames = static_cast<float>(pooled_frames_);
  const int* shift = harmonic_shift_.data();
  // The log bins whose first `harmonics` harmonics lie in the band, and no more.
  for (int harmonics = kHarmonics; harmonics >= 1; --harmonics) {
    const int first = harmonics == kHarmonics ? 0 : std::max(0, log_bins_ - shift[harmonics]);
    const int end = std::max(0, log_bins_ - shift[harmonics - 1]);
    InChunks(first, end, [&](int j, auto chunk) {
      HarmonicMeans<decltype(chunk)::value>(&pooled_[j], shift, harmonics, frames, &last_step_[j]);
    });
  }
  std::fill(pooled_.begin(), pooled_.end(), 0.0f);
  pooled_frames_ = 0;
  const double* before = Sums(steps_);
  ++steps_;
  double* after = &sums_[static_cast<size_t>(steps_ % ring_rows_) * log_bins_];
  const float* step = last_step_.data();
  InChunks(0, log_bins_, [&](int j, auto chunk) {
    RunningSums<decltype(chunk)::value>(before + j, step + j, after + j);
  });
  // Every window of the step a reach back now lies within the recording so far.
  const int t0 = steps_ - reach_;
  if (t0 >= 0) {
    const PassCandidate best = Score(t0, steps_, scratch_);
    if (best.score > 0) scored_.push_back(best);
  }
}

PassCandidate HarmonicEvidence::Score(int t0, int steps, Scratch& scratch) const {
  const int bins = log_bins_;
  const int min_shift = std::max(1, static_cast<int>(pass_search::kMinStep / kLogStep));
  const int max_shift = std::min(bins - 1, static_cast<int>(pass_search::kMaxStep / kLogStep));
  float* approach = scratch.approach.data();
  float* recede = scratch.recede.data();
  float* rise = scratch.rise.data();
  float* fall = scratch.fall.data();
  PassCandidate best;
  if (max_shift < min_shift) return best;
  // The shifts tried: min_shift and every second one after, up to max_shift.
  const int shifts = (max_shift - min_shift) / 2 + 1;
  for (double guard_s : pass_search::kGuards) {
    const int guard = pass_search::GuardSteps(guard_s, step_s_);
    const int plateau = pass_search::PlateauSteps(guard_s, step_s_);
    // The coarser the change, the coarser the closest approaches tried.
    const int stride = std::max(1, guard / 3);
    if (t0 % stride != 0) continue;
    const int a0 = std::max(0, t0 - guard - plateau), a1 = t0 - guard;
    const int r0 = t0 + guard, r1 = std::min(steps, t0 + guard + plateau);
    if (a1 - a0 < 3 || r1 - r0 < 3) continue;
    const double *sa0 = Sums(a0), *sa1 = Sums(a1), *sr0 = Sums(r0), *sr1 = Sums(r1);
    InChunks(0, bins, [&](int j, auto chunk) {
      constexpr int N = decltype(chunk)::value;
      WindowMeans<N>(sa0 + j, sa1 + j, a1 - a0, approach + j);
      WindowMeans<N>(sr0 + j, sr1 + j, r1 - r0, recede + j);
      Changes<N>(approach + j, recede + j, rise + j, fall + j);
    });
    // The largest fall that the shifts from each lower end reach.
    const float* most_fall =
        EverySecondMaxima(fall, bins, shifts, scratch.wider.data(), scratch.widest.data()) +
        min_shift;
    for (int j = 0; j + min_shift < bins; ++j) {
      // Only where a tone appears after the pass can its lower end be: the
      // score is never above that rise, nor above the largest fall reached.
      const float up = rise[j];
      if (!(std::min(most_fall[j], up) > best.score)) continue;
      for (int shift = min_shift; shift <= max_shift && j + shift < bins; shift += 2) {
        // The tone is high before and gone after, low after and absent
        // before: a steady tone scores nothing, a pass both ways.
        const float score = std::min(fall[j + shift], up);
        if (score > best.score) {
          best.score = score;
          best.closest_s = first_time_s_ + (t0 + 0.5) * step_s_;
          best.guard_s = guard * step_s_;
          best.approach_hz = Hz(j + shift);
          best.recede_hz = Hz(j);
        }
      }
    }
  }
  return best;
}

std::vector<PassCandidate> HarmonicEvidence::Search(double min_score, int most) const {
  std::vector<PassCandidate> found;
  if (steps_ < 8) return found;
  std::vector<PassCandidate> all;
  for (const PassCandidate& c : scored_)
    if (c.score >= min_score) all.push_back(c);
  // The last steps, whose windows the end of the recording cuts short.
  Scratch scratch(log_bins_);
  for (int t0 = std::max(0, steps_ - reach_ + 1); t0 < steps_; ++t0) {
    const PassCandidate c = Score(t0, steps_, scratch);
    if (c.score > 0 && c.score >= min_score) all.push_back(c);
  }
  // The strongest, then the next strongest far enough from those taken.
  std::sort(all.begin(), all.end(),
            [](const PassCandidate& a, const PassCandidate& b) { return a.score > b.score; });
  for (const PassCandidate& c : all) {
    if (static_cast<int>(found.size()) >= most) break;
    const bool apart = std::all_of(found.begin(), found.end(), [&](const PassCandidate& f) {
      return std::fabs(f.closest_s - c.closest_s) > std::max(f.guard_s, c.guard_s) + 1.5;
    });
    if (apart) found.push_back(c);
  }
  return found;
}

void HarmonicEvidence::ForgetBefore(double time_s) {
  std::erase_if(scored_, [&](const PassCandidate& c) { return c.closest_s < time_s; });
}

}  // namespace sonavel
