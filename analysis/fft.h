#pragma once

#include <cstdint>

#include "state/analysis_state.h"

namespace sonavel {

// 2^n by n doublings of 1; 1 for n <= 0.
int32_t ZWEIpower(int32_t n);

// The number of 1 bits among the ten lowest bits of a non-negative a.
int32_t Quersumme(int32_t a);

// Sets FftLast and TableStride from FftExponent and builds the twiddle,
// butterfly and bit-reversal tables of the 1024-point transform, which serve
// every size.
void FFTinit(AnalysisState& s);

// Transforms WorkBuffer[0..N-1] into the folded magnitude spectrum in
// SpectrumBuffer[0..N/2-1].re, in the given accuracy (0 Normal, 1 Fine; Fine
// also fills PolarBuffer).
void TransformFrame(AnalysisState& s, int accuracy);

// One pass of the stage in Stage over elements 0..FftLast, as the tables say:
// the rotation of the elements that need a twiddle factor, and the additions
// and subtractions of partners.
void ApplyTwiddles(AnalysisState& s);
void ButterflyPass(AnalysisState& s);

}  // namespace sonavel
