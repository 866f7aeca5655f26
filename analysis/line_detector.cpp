#include "analysis/line_detector.h"

// Placeholder until the detector lands.
namespace sonavel {
void DetectLines(AnalysisState&, WindowControls&) {}
int CfarLowerBound(int position) { return position / 2; }
}  // namespace sonavel
