#include "analysis/frame_conditioning.h"

#include <algorithm>
#include <cmath>

namespace sonavel {

namespace {

// Entry i needs positions start + i and start + i + 1 inside the store. A
// frame that would start before position 1 (a negative advance) ends the run
// like the end of the data.
int32_t FillableEntries(const AnalysisState& s, int32_t start) {
  const int64_t fillable = start < 1 ? 0 : int64_t{s.SampleCount} - start - 1;
  return static_cast<int32_t>(std::clamp<int64_t>(fillable, 0, s.FftLast + 1));
}

// Sets EndOfData for the frame at `start` with `filled` entries, and moves
// ReadPos on to the next frame.
void AdvanceFrame(AnalysisState& s, int32_t start, int32_t filled) {
  s.EndOfData = start < 1 || int64_t{s.SampleCount} - (int64_t{start} + filled) < 2;
  const int64_t next_start = int64_t{start} + 4 * int64_t{s.HopUnits};
  s.ReadPos = static_cast<int32_t>(std::clamp<int64_t>(next_start, INT32_MIN, INT32_MAX));
}

}  // namespace

void LoadFrame(AnalysisState& s) { LoadFrameFrom(s, s.Samples[s.CurrentChannel]); }

void SkipFrame(AnalysisState& s) {
  const int32_t start = s.ReadPos;
  AdvanceFrame(s, start, FillableEntries(s, start));
}

void LoadFrameFrom(AnalysisState& s, const uint8_t* samples) {
  const int32_t n = s.FftLast + 1;
  const int32_t start = s.ReadPos;
  const int32_t filled = FillableEntries(s, start);

  ComplexBuffer& frame = s.WorkBuffer;
  if (filled > 0) {
    const uint8_t* x = samples + start;
    for (int32_t i = 0; i < filled; ++i) {
      const double here = x[i] - 128;
      const double next = x[i + 1] - 128;
      frame[i].re = here;
      frame[i].im = (here + next) / 2;
    }
  }
  std::fill(frame.begin() + filled, frame.begin() + n, ComplexEntry{});
  AdvanceFrame(s, start, filled);
}

void NormalizeFrame(AnalysisState& s) {
  const int32_t n = s.FftLast + 1;
  ComplexBuffer& frame = s.WorkBuffer;
  double peak = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double level = std::fabs(frame[i].re) + std::fabs(frame[i].im);
    if (level > peak) peak = level;
  }
  const double scale = peak == 0.0 ? 1.0 : 100.0 / peak;
  for (int32_t i = 0; i < n; ++i) {
    frame[i].re *= scale;
    frame[i].im *= scale;
  }
}

void DifferenceFrame(AnalysisState& s) {
  const int32_t last = s.FftLast;
  ComplexBuffer& frame = s.WorkBuffer;
  for (int32_t i = 0; i < last; ++i) {
    frame[i].re -= frame[i + 1].re;
    frame[i].im -= frame[i + 1].im;
  }
  frame[last] = ComplexEntry{};
}

void NormalizeSpectrum(AnalysisState& s) {
  if (!s.DataLoaded) return;
  const int32_t half = (s.FftLast + 1) / 2;
  ComplexBuffer& spectrum = s.SpectrumBuffer;
  double sum = 0.0;
  for (int32_t k = 20; k < half; ++k) sum += spectrum[k].re;
  const double mean = sum / (half - 20);
  const double scale = mean > 0.0 ? 1.0 / mean : 1.0;
  for (int32_t k = 0; k < half; ++k) spectrum[k].re *= scale;
}

}  // namespace sonavel
