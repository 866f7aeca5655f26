#include "analysis/fft.h"

// Placeholder until the transform lands.
namespace sonavel {
int32_t ZWEIpower(int32_t n) {
  int32_t r = 1;
  for (int32_t i = 0; i < n; ++i) r *= 2;
  return r;
}
int32_t Quersumme(int32_t) { return 0; }
void FFTinit(AnalysisState& s) {
  int32_t n = ZWEIpower(s.FftExponent);
  s.TableStride = 1024 / n;
  s.FftLast = n - 1;
}
void TransformFrame(AnalysisState&, const WindowControls&) {}
void ApplyTwiddles(AnalysisState&) {}
void ButterflyPass(AnalysisState&) {}
}  // namespace sonavel
