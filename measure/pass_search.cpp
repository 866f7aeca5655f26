#include "measure/pass_search.h"

#include <algorithm>
#include <cmath>

namespace sonavel {
namespace {

using pass_search::kLogStep;
constexpr int kHarmonics = 6;      // harmonics summed into a fundamental's evidence
constexpr float kLineCap = 20.0f;  // dB: one loud line does not make a pass alone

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
  last_step_.assign(log_bins_, 0.0f);
  for (double guard_s : pass_search::kGuards)
    reach_ = std::max(reach_, pass_search::GuardSteps(guard_s, step_s_) +
                                  pass_search::PlateauSteps(guard_s, step_s_));
  // A closest approach scored when its last window ends reads sums as far
  // back as its first window's start: twice the reach, both ends included.
  ring_rows_ = 2 * reach_ + 1;
  sums_.assign(static_cast<size_t>(ring_rows_) * log_bins_, 0.0);
  scratch_.approach.resize(log_bins_);
  scratch_.recede.resize(log_bins_);
  scratch_.rising.reserve(log_bins_);
}

double HarmonicEvidence::Hz(double log_bin) const {
  return first_hz_ * std::exp(log_bin * kLogStep);
}

const double* HarmonicEvidence::Sums(int step) const {
  return &sums_[static_cast<size_t>(step % ring_rows_) * log_bins_];
}

void HarmonicEvidence::AddFrame(const float* whitened_db) {
  for (int j = 0; j < log_bins_; ++j) {
    float level = 0.0f;
    for (int b = lo_[j]; b <= hi_[j]; ++b) level = std::max(level, whitened_db[b]);
    pooled_[j] += std::min(level, kLineCap);
  }
  if (++pooled_frames_ == frames_per_step_) FinishStep();
}

void HarmonicEvidence::FinishStep() {
  for (int j = 0; j < log_bins_; ++j) {
    float sum = 0.0f;
    for (int shift : harmonic_shift_)
      if (j + shift < log_bins_) sum += pooled_[j + shift];
    last_step_[j] = sum / static_cast<float>(pooled_frames_);
  }
  std::fill(pooled_.begin(), pooled_.end(), 0.0f);
  pooled_frames_ = 0;
  const double* before = Sums(steps_);
  ++steps_;
  double* after = &sums_[static_cast<size_t>(steps_ % ring_rows_) * log_bins_];
  for (int j = 0; j < log_bins_; ++j) after[j] = before[j] + last_step_[j];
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
  std::vector<float>& approach = scratch.approach;
  std::vector<float>& recede = scratch.recede;
  PassCandidate best;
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
    for (int j = 0; j < bins; ++j) {
      approach[j] = static_cast<float>((sa1[j] - sa0[j]) / (a1 - a0));
      recede[j] = static_cast<float>((sr1[j] - sr0[j]) / (r1 - r0));
    }
    // Only where a tone appears after the pass can its lower end be: the
    // score is never above that rise.
    scratch.rising.clear();
    for (int j = 0; j < bins; ++j)
      if (recede[j] - approach[j] > best.score) scratch.rising.push_back(j);
    for (int j : scratch.rising) {
      const float up = recede[j] - approach[j];
      if (up <= best.score) continue;  // the best has risen past this rise since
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
  return best;
}

std::vector<PassCandidate> HarmonicEvidence::Search(double min_score, int most) const {
  std::vector<PassCandidate> found;
  if (steps_ < 8) return found;
  std::vector<PassCandidate> all;
  for (const PassCandidate& c : scored_)
    if (c.score >= min_score) all.push_back(c);
  // The last steps, whose windows the end of the recording cuts short.
  Scratch scratch{std::vector<float>(log_bins_), std::vector<float>(log_bins_), {}};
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
