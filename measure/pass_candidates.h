#pragma once

#include <vector>

#include "measure/flyby_measurement.h"
#include "measure/measure_samples.h"
#include "measure/pass_search.h"

namespace sonavel {

// The search stage of the measurement alone: the candidates MeasureFlyBys
// would go on to track and fit, in the band it searches first with its short
// window, and (with `low_band`) in the low band with the long window it
// searches again when nothing was measured. A tenth of a measurement's
// work: it tells whether a whole measurement of the same sound is worth it.
std::vector<PassCandidate> SearchedCandidates(const MeasureSamples& samples,
                                              const MeasureSettings& settings, bool low_band);

// Whether the measurement searches the low band again when nothing was measured.
bool SearchesLowBand(const MeasureSamples& samples, const MeasureSettings& settings);

}  // namespace sonavel
