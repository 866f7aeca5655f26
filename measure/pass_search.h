#pragma once

#include <cstdint>
#include <vector>

namespace sonavel {

// Where a pass seems to be: the tone steps down from `approach_hz` to
// `recede_hz` about `closest_s`, the change taking about `guard_s` on either side.
struct PassCandidate {
  double closest_s = 0.0;
  double guard_s = 0.0;
  double approach_hz = 0.0;  // the fundamental's, as the search sees it
  double recede_hz = 0.0;
  double score = 0.0;  // evidence in dB summed over harmonics
};

// The shape of the search, shared with the tests that check it.
namespace pass_search {
inline constexpr double kLogStep = 0.005;  // 0.5 % per log bin
inline constexpr int kHarmonics = 6;       // harmonics summed into a fundamental's evidence
inline constexpr float kLineCap = 20.0f;   // dB: one loud line does not make a pass alone
// Speeds searched, as the log ratio of approach to recede frequency.
inline constexpr double kMinStep = 0.04;  // about 25 km/h
inline constexpr double kMaxStep = 0.85;  // about 450 km/h
// Half-widths of the change around the closest approach tried, in seconds:
// near and fast passes change within a tenth of a second, far and slow ones
// over many seconds.
inline constexpr double kGuards[] = {0.12, 0.4, 1.2, 3.5};
// Steps of the change's half-width and of the plateau beside it, for a guard.
int GuardSteps(double guard_s, double step_s);
int PlateauSteps(double guard_s, double step_s);
}  // namespace pass_search

// The evidence of every fundamental over time: whitened levels on a
// logarithmic frequency axis, summed over the first harmonics and pooled
// over a few frames. On this axis a pass has the same shape whatever its
// tone, so one search over speed and timing covers every fundamental.
//
// The search streams: a pass's windows reach at most a guard and a plateau
// to either side of its closest approach, so only that much of the evidence
// is held (as running sums), and each closest approach is scored as soon as
// the evidence after it is complete. Memory grows with the window, not with
// the recording, apart from one candidate per step.
class HarmonicEvidence {
 public:
  HarmonicEvidence(double first_hz, double last_hz, double band_first_hz, double bin_hz,
                   int band_bins, int frames_per_step, double step_s, double first_time_s);

  // Adds one frame of whitened levels (the band's bins, from band_first_hz).
  void AddFrame(const float* whitened_db);

  // The strongest passes, best first, each at least `spacing_s` from the
  // others and scoring at least `min_score`.
  std::vector<PassCandidate> Search(double min_score, int most) const;
  // Drops the scored passes closest before `time_s`: a search that follows
  // a stream for hours keeps only what it may still report.
  void ForgetBefore(double time_s);

  // The evidence of the last finished step (one value per log bin), and how
  // many steps are finished: what a check of the search can rebuild it from.
  const std::vector<float>& LastStep() const { return last_step_; }
  int Steps() const { return steps_; }
  int LogBins() const { return log_bins_; }

 private:
  // Buffers of one scoring, so that streaming allocates nothing per step.
  struct Scratch {
    Scratch() = default;
    explicit Scratch(int bins);
    // Each log bin's mean evidence before and after the pass, its rise and
    // fall, and the largest falls over windows above it.
    std::vector<float> approach, recede, rise, fall;
    std::vector<float> wider, widest;
  };

  double Hz(double log_bin) const;
  void FinishStep();
  // The running sum of the evidence before `step`, one per log bin; held for
  // the last ring_rows_ steps only.
  const double* Sums(int step) const;
  // The best pass closest at step t0 of a recording of `steps` steps.
  PassCandidate Score(int t0, int steps, Scratch& scratch) const;

  double first_hz_;
  int log_bins_;
  // Each log bin's span of linear bins as two windows of 2^k bins, their
  // places in span_max_: per frame, row k holds the largest level over the
  // 2^k bins from each bin, for k below span_levels_.
  std::vector<int> span_first_, span_second_;
  int band_bins_ = 1, span_levels_ = 1;
  std::vector<float> span_max_;
  std::vector<int> harmonic_shift_;
  int frames_per_step_;
  double step_s_, first_time_s_;
  std::vector<float> pooled_;  // the step being filled
  int pooled_frames_ = 0;
  std::vector<float> last_step_;
  int steps_ = 0;
  // Sums in double: over an hour a float sum would lose the small windows'
  // differences in its rounding.
  int reach_ = 0;  // steps from a closest approach to its farthest window end
  int ring_rows_ = 0;
  std::vector<double> sums_;  // ring_rows_ x log bins
  Scratch scratch_;
  std::vector<PassCandidate> scored_;  // the best of every scored step with any evidence
};

}  // namespace sonavel
