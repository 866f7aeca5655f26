#pragma once

#include <string>
#include <utility>
#include <vector>

#include "measure/doppler_fit.h"
#include "measure/flyby_measurement.h"

namespace sonavel {

// The tests a fitted curve must pass to be taken as a fly-by, beyond its fit:
// each asks what else could have made the tones, by the physics of a pass.

// How much better a pass explains the used points than a smooth glide (a
// cubic in time, or a line that falls and then stops, or starts to fall):
// the glide's weighted squares over the pass's, both relative to the tone.
double GlideRatio(const std::vector<TrackedPoint>& points, const DopplerParameters& p, double c);

// The loudness of the lines near the closest approach (within 45 degrees of
// it) less their loudness far from it (beyond 2.2 times the closest
// distance), in dB, and the rise the geometry asks for. NaN when either side
// has too few points.
struct LoudnessRise {
  double observed_db = 0.0;
  double expected_db = 0.0;
};
LoudnessRise LoudnessAlongThePass(const std::vector<TrackedPoint>& points,
                                  const DopplerParameters& p, double c);

// The times at which the curve has made a quarter and three quarters of its
// step: the middle of the change as heard.
std::pair<double, double> MiddleOfTheChange(const DopplerParameters& p, double c);

// How much the source's own pitch wanders, relative, between two moments
// `lag_s` apart, from the residuals of the used points on either plateau
// (smoothed over 0.1 s so that the frames' own noise counts little): the
// root of the structure function. Grows as the root of the lag beyond the
// longest lag the plateaus hold. As a plateau holds only a few lags, the
// upper one-sigma bound of that estimate.
double PitchWander(const std::vector<TrackedPoint>& points, const DopplerParameters& p, double c,
                   double lag_s);

}  // namespace sonavel
