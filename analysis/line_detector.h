#pragma once

#include <string>

#include "analysis/analysis_settings.h"
#include "analysis/frame_observer.h"
#include "state/analysis_state.h"

namespace sonavel {

// Cleans the normalised spectrum in SpectrumBuffer: a bin survives only where
// it reaches DetectLimit/10 times its 21-bin window sum over 20. The fixed
// detector takes its limit from the settings; the adaptive one moves
// DetectLimit, which carries over from frame to frame, until the number of
// surviving bins lies inside the band set by the points per line. Does
// nothing while DataLoaded is not set; otherwise FftLast must be one less
// than a transform size (127, 255, 511 or 1023).
DetectorResult DetectLines(AnalysisState& s, const AnalysisSettings& settings);

// The texts of the detector's two labels for its decision.
std::string LimitLabelText(const DetectorResult& result);
std::string CfarLabelText(const DetectorResult& result);

// The adaptive band's lower bound: position * 0.5 rounded half to even.
int CfarLowerBound(int position);

}  // namespace sonavel
