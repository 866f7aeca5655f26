#pragma once

#include "state/analysis_state.h"

namespace sonavel {

// Loads the frame that starts at ReadPos from channel CurrentChannel into
// WorkBuffer[0..N-1]: entry i holds x(p) and the mean of x(p) and x(p + 1),
// p = ReadPos + i, x = stored value - 128. Sets EndOfData when the frame does
// not lie wholly inside the usable samples, then advances ReadPos by
// 4 * HopUnits.
void LoadFrame(AnalysisState& s);
// The same from another copy of the current channel's samples (positions
// from 1, as in the store).
void LoadFrameFrom(AnalysisState& s, const uint8_t* samples);
// Sets EndOfData and advances ReadPos as LoadFrame does, without loading: for
// a frame whose spectrum comes from elsewhere.
void SkipFrame(AnalysisState& s);

// Scales the frame so that its largest |re| + |im| is 100 (a silent frame
// stays zero).
void NormalizeFrame(AnalysisState& s);

// The first difference of the frame; its last entry becomes 0.
void DifferenceFrame(AnalysisState& s);

// Scales the spectrum's real parts so that bins 20 and up have a mean of 1.
void NormalizeSpectrum(AnalysisState& s);

}  // namespace sonavel
