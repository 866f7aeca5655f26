#pragma once

#include "controls/window_controls.h"
#include "state/analysis_state.h"

namespace sonavel {

// Cleans the normalised spectrum in SpectrumBuffer: a bin survives only where
// it reaches DetectLimit/10 times its 21-bin window sum over 20. In adaptive
// mode ("const. PPL" ticked) DetectLimit is moved until the number of
// surviving bins lies inside the band set by CFARTrackBar. Writes LimLabel and
// CFARLabel. Does nothing while DataLoaded is not set; otherwise FftLast must
// be one less than a transform size (127, 255, 511 or 1023).
void DetectLines(AnalysisState& s, WindowControls& w);

// The adaptive band's lower bound: position * 0.5 rounded half to even.
int CfarLowerBound(int position);

}  // namespace sonavel
