#pragma once

#include "app/window/intensity_scale.h"
#include "controls/glyphs.h"
#include "controls/offscreen_bitmap.h"
#include "measure/flyby_measurement.h"

namespace sonavel::cli {

// Colours of the plot, 0x00BBGGRR.
inline constexpr uint32_t kPlotPointColour = 0x0000FF;      // a tracked point the fit used: red
inline constexpr uint32_t kPlotOutlierColour = 0x00A5FF;    // one it left out: orange
inline constexpr uint32_t kPlotCurveColour = 0xFF8000;      // the fitted curves: blue
inline constexpr uint32_t kPlotCandidateColour = 0xFF00FF;  // a candidate turned down: magenta
// The band the plot shows, as the window's intensity view chooses it.
using ::sonavel::FrequencyBand;
using ::sonavel::PlotBand;

// The measuring spectrogram as a picture to check the work by eye, laid out
// as the window's 2D view: frequency across, time upward. Grey shows the
// level from white (0 dB above the local median) to black (30 dB and more);
// the tracked points and the fitted curve of each harmonic lie over it;
// frequency and time are labelled along the edges, the result on top. A
// refusal's candidate shows as the step its harmonics would make, dashed.
// Empty (1 x 1) when the measurement kept no spectrogram.
OffscreenBitmap MeasurementPlot(const Measurement& measurement, const GlyphSet& font);

}  // namespace sonavel::cli
