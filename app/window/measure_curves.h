#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/measure_text.h"
#include "app/window/renderer.h"
#include "controls/offscreen_bitmap.h"
#include "measure/flyby_measurement.h"
#include "state/analysis_state.h"

namespace sonavel {

// The colour of the measurement's fitted curves: an azure blue that no bin,
// marker or label of the drawing has (bins never carry blue).
inline constexpr uint32_t kMeasuredCurveColour = 0xFF8000;

// A frame of the 2D picture: the row it is drawn in and the time of the
// middle of its samples, in seconds from the start of the whole recording.
struct PictureFrame {
  int32_t row = 0;
  double time_s = 0.0;
};

// The frames the last refresh drew in the 2D picture, as its frame loop
// steps through the store: frame i (from 1) starts at position
// 1 + 4 (i - 1) HopUnits, lies in row nearest(Baseline - i YScale), and is
// drawn while it lies wholly inside the store.
std::vector<PictureFrame> SpectrogramFrames(const AnalysisState& s);

// The pixel column, unrounded, where the 2D picture shows a tone of `hz`:
// the middle of the columns its bin is drawn in.
double FrequencyColumn(const AnalysisState& s, double hz);

// The span of the recording that the store holds.
ShownSpan StoredSpan(const AnalysisState& s);

// Draws each harmonic's fitted curve of the pass as a 1-pixel line through
// the frames that lie within the pass's tracked points, where it falls on
// the frequency scale. Returns the number of frames it was drawn at.
// While the scale is zoomed, `shown` are the columns that show it.
int DrawPassCurves(OffscreenBitmap& bitmap, const AnalysisState& s, const FlyByPass& pass,
                   uint32_t colour = kMeasuredCurveColour,
                   std::optional<ColumnSpan> shown = std::nullopt);

}  // namespace sonavel
