#pragma once

#include "measure/flyby_measurement.h"

namespace sonavel {

// Widens a 95 % interval by an independent uncertainty of `sd` (one standard
// deviation) on either side.
void WidenEstimate(Estimate& e, double sd);

// One standard deviation of a speed `v` that the temperature's own
// uncertainty adds: v scales with c, and c with the root of the absolute
// temperature; a given temperature is good to 1 degree, an assumed one to 10.
double TemperatureSpeedSd(double v, double celsius, bool assumed);

// The pass as a measurement with `settings` finds it (an assumed temperature
// is the tuning's, as there). Exact, not a new fit: with c -> k c, a source
// at k v and k d makes the same retarded times, the same v cos(theta) / c
// and so the same heard frequencies, so the fit moves to k v and k d with the
// same closest time and f0; only the temperature's share of the interval is
// new.
FlyByPass AtTemperature(const FlyByPass& pass, const MeasureSettings& settings);

// Every pass of the measurement at the new temperature.
Measurement AtTemperature(const Measurement& measurement, const MeasureSettings& settings);

}  // namespace sonavel
