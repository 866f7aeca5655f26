#pragma once

#include <vector>

#include "measure/flyby_measurement.h"

namespace sonavel {

// The parameters of a pass: speed, closest distance, time of closest
// approach (emission), the fundamental then, and the engine's drift.
struct DopplerParameters {
  double v = 0.0, d = 0.0, t0 = 0.0, f0 = 0.0, drift = 0.0;
};

struct DopplerFitResult {
  DopplerParameters p;
  bool with_drift = false;
  Estimate v, d, t0, f0;     // 95 % intervals
  double weighted_rss = 0.0;  // of the used points, in units of their scatter
  double flat_rss = 0.0;      // the same with each harmonic held at one frequency
  int used = 0;
  double relative_scatter = 0.0;  // of the used points about the curve
};

// Fits the curve of a straight pass at constant speed jointly to the
// harmonics' tracked points, robustly (Huber weights from each harmonic's
// own scatter; far outliers left out, marked in `points`), and its 95 %
// intervals from the fit's Jacobian. Points close in time share their
// errors (overlapping frames, the engine's wander): the intervals come from
// the scatter of whole blocks of time, not of single points.
DopplerFitResult FitDoppler(std::vector<TrackedPoint>& points, double c,
                            const DopplerParameters& start, bool with_drift);

}  // namespace sonavel
