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

// The evidence of every fundamental over time: whitened levels on a
// logarithmic frequency axis, summed over the first harmonics and pooled
// over a few frames. On this axis a pass has the same shape whatever its
// tone, so one search over speed and timing covers every fundamental.
class HarmonicEvidence {
 public:
  HarmonicEvidence(double first_hz, double last_hz, double band_first_hz, double bin_hz,
                   int band_bins, int frames_per_step, double step_s, double first_time_s);

  // Adds one frame of whitened levels (the band's bins, from band_first_hz).
  void AddFrame(const float* whitened_db);

  // The strongest passes, best first, each at least `spacing_s` from the
  // others and scoring at least `min_score`.
  std::vector<PassCandidate> Search(double min_score, int most) const;


 private:
  double Hz(double log_bin) const;
  void FinishStep();

  double first_hz_;
  int log_bins_;
  std::vector<int> lo_, hi_;       // each log bin's span of linear bins
  std::vector<int> harmonic_shift_;
  int frames_per_step_;
  double step_s_, first_time_s_;
  std::vector<float> pooled_;      // the step being filled
  int pooled_frames_ = 0;
  std::vector<float> evidence_;    // steps x log bins
  int steps_ = 0;
};

}  // namespace sonavel
