#pragma once

#include <vector>

#include "measure/flyby_measurement.h"

namespace sonavel {

// The parameters of a pass: speed, closest distance, time of closest
// approach (emission), the fundamental then, and the engine's drift.
// The engine's pitch is f0 (1 + drift u + drift2 u^2) at emission time u
// from the closest approach: steady, drifting or bending once.
struct DopplerParameters {
  double v = 0.0, d = 0.0, t0 = 0.0, f0 = 0.0, drift = 0.0, drift2 = 0.0;
  // The engine's pitch relative to f0 at emission offset u.
  double Pitch(double u) const { return 1.0 + drift * u + drift2 * u * u; }
};

struct DopplerFitResult {
  DopplerParameters p;
  int pitch_terms = 0;      // 0 steady, 1 drifting, 2 bending
  bool with_drift = false;  // pitch_terms > 0
  // The solver reached a minimum and the problem is well posed there; false:
  // the curve is not to be trusted.
  bool converged = false;
  int solver_status = 0;      // Eigen's Levenberg-Marquardt status of the last solve
  int rank = 0;               // of the normal equations at the end
  Estimate v, d, t0, f0;      // 95 % intervals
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
// `pitch_terms` (0 to 2) are the terms of the engine's pitch fitted besides f0.
DopplerFitResult FitDoppler(std::vector<TrackedPoint>& points, double c,
                            const DopplerParameters& start, int pitch_terms);

// The frequency of harmonic k of the curve at time t.
double CurveHz(const DopplerParameters& p, int harmonic, double t, double c);

}  // namespace sonavel
