/*
 * Transforms SpectrumBuffer in place, scatters the magnitudes through BitReverse, then folds the
 * two halves into the real parts of SpectrumBuffer. The tables for the current FftExponent must be
 * built beforehand.
 */
#include "support/fft_reference.h"

#include <cmath>

#include "analysis/fft.h"

namespace sonavel::test {

void LiteralTransform(AnalysisState& s, int accuracy) {
  const int n = s.FftLast + 1;
  // An exponent of 8 runs stages 3 to 10; twiddles come between passes, so none precede the first.
  s.Stage = 11 - s.FftExponent;
  do {
    if (s.Stage > 11 - s.FftExponent) ApplyTwiddles(s);
    ButterflyPass(s);
    ++s.Stage;
  } while (s.Stage <= 10);
  for (int k = 0; k < n; ++k) {
    const int f = s.BitReverse[k] / s.TableStride;
    const double a = s.SpectrumBuffer[k].re;
    const double b = s.SpectrumBuffer[k].im;
    if (accuracy == 0) {
      s.SpectrumBuffer[k] = {std::fabs(a), std::fabs(b)};
      s.WorkBuffer[f].re = std::fabs(a) >= std::fabs(b) ? (std::fabs(a) + 0.33 * std::fabs(b)) / n
                                                        : (std::fabs(b) + 0.33 * std::fabs(a)) / n;
    } else {
      s.PolarBuffer[f].re = std::sqrt(a * a + b * b) / n;
      s.PolarBuffer[f].im = b != 0 ? std::atan2(a, b) : 0;
    }
  }
  // The fold below then reads WorkBuffer for either accuracy.
  if (accuracy == 1) s.WorkBuffer = s.PolarBuffer;
  s.SpectrumBuffer[0].re = s.WorkBuffer[0].re;
  for (int i = 1; i < n / 2; ++i)
    s.SpectrumBuffer[i].re = s.WorkBuffer[n - i].re + s.WorkBuffer[i].re;
}

}  // namespace sonavel::test
