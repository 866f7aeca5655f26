#include "analysis/line_detector.h"

#include <array>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sonavel {
namespace {

constexpr int kHalfWidth = 10;  // window of bin k: bins k-10 .. k+10, no guard bins
constexpr int kMaxPasses = 21;
constexpr int kMaxBins = kFftEntries / 2;

// Window sums in the exact order of additions that a fresh sum per bin and
// scan would use; they do not depend on DetectLimit, so one call computes
// them once for all its scans. A sliding sum would round differently.
void SumWindows(const std::array<double, kMaxBins>& magnitude, int first, int last,
                std::array<double, kMaxBins>& window_sum) {
  std::array<double, kMaxBins> term;
  for (int j = first - kHalfWidth; j <= last + kHalfWidth; ++j) term[j] = magnitude[j] / 10 / 2;
  int k = first;
#if defined(__SSE2__)
  // Eight bins at a time, two to a register: eight independent chains of
  // additions, enough to keep the adders busy, each still in its own order.
  for (; k + 7 <= last; k += 8) {
    __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    for (int j = k - kHalfWidth; j <= k + kHalfWidth; ++j) {
      s0 = _mm_add_pd(s0, _mm_loadu_pd(&term[j]));
      s1 = _mm_add_pd(s1, _mm_loadu_pd(&term[j + 2]));
      s2 = _mm_add_pd(s2, _mm_loadu_pd(&term[j + 4]));
      s3 = _mm_add_pd(s3, _mm_loadu_pd(&term[j + 6]));
    }
    _mm_storeu_pd(&window_sum[k], s0);
    _mm_storeu_pd(&window_sum[k + 2], s1);
    _mm_storeu_pd(&window_sum[k + 4], s2);
    _mm_storeu_pd(&window_sum[k + 6], s3);
  }
#endif
  // Four bins at a time: four independent chains of additions instead of one,
  // each still in its own order (0, then bins k-10 .. k+10 ascending).
  for (; k + 3 <= last; k += 4) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int j = k - kHalfWidth; j <= k + kHalfWidth; ++j) {
      s0 += term[j];
      s1 += term[j + 1];
      s2 += term[j + 2];
      s3 += term[j + 3];
    }
    window_sum[k] = s0;
    window_sum[k + 1] = s1;
    window_sum[k + 2] = s2;
    window_sum[k + 3] = s3;
  }
  for (; k <= last; ++k) {
    double sum = 0.0;
    for (int j = k - kHalfWidth; j <= k + kHalfWidth; ++j) sum += term[j];
    window_sum[k] = sum;
  }
}

int CountSurvivors(const std::array<double, kMaxBins>& magnitude,
                   const std::array<double, kMaxBins>& window_sum, int first, int last,
                   double limit) {
  // Four counters, so that the comparisons need not wait on one another.
  int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  int k = first;
  for (; k + 3 <= last; k += 4) {
    c0 += magnitude[k] >= limit * window_sum[k] ? 1 : 0;
    c1 += magnitude[k + 1] >= limit * window_sum[k + 1] ? 1 : 0;
    c2 += magnitude[k + 2] >= limit * window_sum[k + 2] ? 1 : 0;
    c3 += magnitude[k + 3] >= limit * window_sum[k + 3] ? 1 : 0;
  }
  for (; k <= last; ++k) c0 += magnitude[k] >= limit * window_sum[k] ? 1 : 0;
  return c0 + c1 + c2 + c3;
}

}  // namespace

int CfarLowerBound(int position) {
  // position * 0.5 is an integer or lies exactly on a half, so no float is needed.
  const int floor_half = position >> 1;  // arithmetic shift: floor also for negatives
  if ((position & 1) == 0) return floor_half;
  return (floor_half & 1) == 0 ? floor_half : floor_half + 1;
}

std::string LimitLabelText(const DetectorResult& result) {
  return "Limit : " + std::to_string(result.start_limit);
}

std::string CfarLabelText(const DetectorResult& result) {
  return "CFAR : " + std::to_string(result.low) + " .. " + std::to_string(result.high);
}

DetectorResult DetectLines(AnalysisState& s, const AnalysisSettings& settings) {
  DetectorResult result;
  if (!s.DataLoaded) return result;

  if (!settings.adaptive_detector) s.DetectLimit = settings.limit;
  // The limit label shows the limit the frame starts from.
  result.start_limit = s.DetectLimit;

  const int position = settings.points;
  const int high = 2 * position;
  const int low = CfarLowerBound(position);
  result.low = low;
  result.high = high;

  // FftLast is 127, 255, 511 or 1023 whenever data is loaded, so every window stays in 0..H.
  const int last_bin = (s.FftLast + 1) / 2 - 1;  // H
  const int first = kHalfWidth;
  const int last = last_bin - kHalfWidth;
  ComplexBuffer& spectrum = s.SpectrumBuffer;

  // A dense copy of the re halves: the scans read it 21 times over.
  std::array<double, kMaxBins> magnitude;
  for (int j = 0; j <= last_bin; ++j) magnitude[j] = spectrum[j].re;
  std::array<double, kMaxBins> window_sum;
  SumWindows(magnitude, first, last, window_sum);

  // Every scan overwrites the same im halves, so only the last scan's limit
  // matters for the result: the scans in between only count.
  double scan_limit = 0.0;
  int passes = 0;
  for (;;) {
    ++passes;
    scan_limit = s.DetectLimit / 10.0;
    const int count = CountSurvivors(magnitude, window_sum, first, last, scan_limit);
    if (count > high) ++s.DetectLimit;
    if (count < low) --s.DetectLimit;
    if ((low < count && count < high) || passes >= kMaxPasses || !settings.adaptive_detector) break;
  }

  for (int k = first; k <= last; ++k)
    spectrum[k].im = magnitude[k] >= scan_limit * window_sum[k] ? magnitude[k] : 0.0;
  for (int k = 0; k < kHalfWidth; ++k) spectrum[k].re = 0.0;
  for (int k = last_bin - kHalfWidth + 1; k <= last_bin; ++k) spectrum[k].re = 0.0;
  for (int k = first; k <= last; ++k) spectrum[k].re = spectrum[k].im;
  return result;
}

}  // namespace sonavel
