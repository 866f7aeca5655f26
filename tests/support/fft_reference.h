#pragma once

#include "state/analysis_state.h"

namespace sonavel::test {

// The transform exactly as the stage loop, the two table-driven passes, the
// magnitude and the fold are written down, one step after the other: what
// TransformFrame must match bit for bit. Accuracy 0 is Normal, 1 Fine.
void LiteralTransform(AnalysisState& s, int accuracy);

}  // namespace sonavel::test
