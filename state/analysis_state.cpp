#include "state/analysis_state.h"

namespace sonavel {

std::unique_ptr<AnalysisState> NewAnalysisState() { return std::make_unique<AnalysisState>(); }

}  // namespace sonavel
