#include "measure/pass_search.h"

#include <algorithm>
#include <cmath>

namespace sonavel {
namespace {

constexpr double kLogStep = 0.005;  // 0.5 % per log bin
constexpr int kHarmonics = 6;       // harmonics summed into a fundamental's evidence
constexpr float kLineCap = 20.0f;   // dB: one loud line does not make a pass alone
// Speeds searched, as the log ratio of approach to recede frequency.
constexpr double kMinStep = 0.04;   // about 25 km/h
constexpr double kMaxStep = 0.85;   // about 450 km/h
// Half-widths of the change around the closest approach tried, in seconds:
// near and fast passes change within a tenth of a second, far and slow ones
// over many seconds.
constexpr double kGuards[] = {0.12, 0.4, 1.2, 3.5};

}  // namespace

HarmonicEvidence::HarmonicEvidence(double first_hz, double last_hz, double band_first_hz,
                                   double bin_hz, int band_bins, int frames_per_step,
                                   double step_s, double first_time_s)
    : first_hz_(first_hz),
      frames_per_step_(std::max(1, frames_per_step)),
      step_s_(step_s),
      first_time_s_(first_time_s) {
  log_bins_ = std::max(1, static_cast<int>(std::log(last_hz / first_hz) / kLogStep) + 1);
  lo_.resize(log_bins_);
  hi_.resize(log_bins_);
  for (int j = 0; j < log_bins_; ++j) {
    const double f = Hz(j);
    const double lo = f * std::exp(-kLogStep / 2) / bin_hz - band_first_hz / bin_hz;
    const double hi = f * std::exp(kLogStep / 2) / bin_hz - band_first_hz / bin_hz;
    lo_[j] = std::clamp(static_cast<int>(std::floor(lo + 0.5)), 0, band_bins - 1);
    hi_[j] = std::clamp(static_cast<int>(std::floor(hi + 0.5)), lo_[j], band_bins - 1);
  }
  for (int k = 1; k <= kHarmonics; ++k)
    harmonic_shift_.push_back(static_cast<int>(std::lround(std::log(double(k)) / kLogStep)));
  pooled_.assign(log_bins_, 0.0f);
}

double HarmonicEvidence::Hz(double log_bin) const { return first_hz_ * std::exp(log_bin * kLogStep); }

void HarmonicEvidence::AddFrame(const float* whitened_db) {
  for (int j = 0; j < log_bins_; ++j) {
    float level = 0.0f;
    for (int b = lo_[j]; b <= hi_[j]; ++b) level = std::max(level, whitened_db[b]);
    pooled_[j] += std::min(level, kLineCap);
  }
  if (++pooled_frames_ == frames_per_step_) FinishStep();
}

void HarmonicEvidence::FinishStep() {
  const size_t base = evidence_.size();
  evidence_.resize(base + log_bins_, 0.0f);
  for (int j = 0; j < log_bins_; ++j) {
    float sum = 0.0f;
    for (int shift : harmonic_shift_)
      if (j + shift < log_bins_) sum += pooled_[j + shift];
    evidence_[base + j] = sum / static_cast<float>(pooled_frames_);
  }
  std::fill(pooled_.begin(), pooled_.end(), 0.0f);
  pooled_frames_ = 0;
  ++steps_;
}

std::vector<PassCandidate> HarmonicEvidence::Search(double min_score, int most) const {
  const int steps = steps_;
  const int bins = log_bins_;
  std::vector<PassCandidate> found;
  if (steps < 8) return found;
  // Running sums over time of every log bin: the mean of any window in O(1).
  std::vector<float> sums(static_cast<size_t>(steps + 1) * bins, 0.0f);
  for (int t = 0; t < steps; ++t)
    for (int j = 0; j < bins; ++j)
      sums[(t + 1) * size_t(bins) + j] = sums[t * size_t(bins) + j] + evidence_[t * size_t(bins) + j];
  const int min_shift = std::max(1, static_cast<int>(kMinStep / kLogStep));
  const int max_shift = std::min(bins - 1, static_cast<int>(kMaxStep / kLogStep));
  std::vector<float> approach(bins), recede(bins);
  std::vector<int> rising;
  // The best candidate at every step of the closest approach.
  std::vector<PassCandidate> best_at(steps);
  for (double guard_s : kGuards) {
    const int guard = std::max(1, static_cast<int>(std::lround(guard_s / step_s_)));
    const int plateau = std::max(4, static_cast<int>(std::lround(std::max(1.0, guard_s) / step_s_)));
    const int stride = std::max(1, guard / 3);
    for (int t0 = 0; t0 < steps; t0 += stride) {
      const int a0 = std::max(0, t0 - guard - plateau), a1 = t0 - guard;
      const int r0 = t0 + guard, r1 = std::min(steps, t0 + guard + plateau);
      if (a1 - a0 < 3 || r1 - r0 < 3) continue;
      for (int j = 0; j < bins; ++j) {
        approach[j] = (sums[a1 * size_t(bins) + j] - sums[a0 * size_t(bins) + j]) / (a1 - a0);
        recede[j] = (sums[r1 * size_t(bins) + j] - sums[r0 * size_t(bins) + j]) / (r1 - r0);
      }
      PassCandidate& best = best_at[t0];
      // Only where a tone appears after the pass can its lower end be: the
      // score is never above that rise.
      rising.clear();
      for (int j = 0; j < bins; ++j)
        if (recede[j] - approach[j] > std::max<double>(min_score, best.score)) rising.push_back(j);
      for (int j : rising) {
        const float up = recede[j] - approach[j];
        for (int shift = min_shift; shift <= max_shift && j + shift < bins; shift += 2) {
          // The tone is high before and gone after, low after and absent
          // before: a steady tone scores nothing, a pass both ways.
          const float down = approach[j + shift] - recede[j + shift];
          const float score = std::min(down, up);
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
  }
  // The strongest, then the next strongest far enough from those taken.
  std::vector<PassCandidate> all;
  for (const PassCandidate& c : best_at)
    if (c.score >= min_score) all.push_back(c);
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

}  // namespace sonavel
