#pragma once

#include <optional>
#include <vector>

#include "app/window/measure_curves.h"
#include "controls/picture_axis.h"
#include "state/analysis_state.h"

namespace sonavel {

// The frequency scale of the 2D and 1D pictures as the geometry places it:
// scale position u (0 to 512) is u * rate / 1024 Hz at column u XScale + XOrigin.
double HzAtColumn(const AnalysisState& s, double x);
double ColumnOfHz(const AnalysisState& s, double hz);

// Of the 2D picture's frames (SpectrogramFrames), the one drawn nearest to
// row y, when y lies within the rows the frames fill.
std::optional<PictureFrame> FrameAtRow(const AnalysisState& s,
                                       const std::vector<PictureFrame>& frames, int y);

// A round step for a scale: 1, 2 or 5 times a power of ten, at least `least`.
double RoundStep(double least);

// The ticks under the picture for the columns first to last: a labelled one
// every round step at least `label_spacing` pixels apart, and unlabelled ones
// between. Texts are in Hz, or in kHz with a "k" from steps of 1 kHz on; 0 is "0".
std::vector<AxisTick> FrequencyTicks(const AnalysisState& s, int first, int last,
                                     int label_spacing = 60);

// The ticks beside the 2D picture: the times of its frames' middles (seconds
// from the recording's start), labelled every round step at least
// `label_spacing` pixels apart, with unlabelled ones between.
std::vector<AxisTick> TimeTicks(const std::vector<PictureFrame>& frames, int label_spacing = 40);

// The harmonic comb of `hz`: k·hz and hz/k for k = 1 to 10, at the columns of
// first to last. Each label takes its text's width at `char_width` pixels a
// character, right of its line; labels of lower k are placed first, in the
// first of kCombLabelRows rows where they overlap no other; from the first
// label of a series (k·hz or hz/k) that finds no room on, that series' labels
// are left out.
inline constexpr int kCombLabelRows = 2;
inline constexpr int kCombCharWidth = 6;
std::vector<CombMark> HarmonicComb(const AnalysisState& s, double hz, int first, int last,
                                   int char_width = kCombCharWidth);

// Where a comb mark's label lies, from its line's column: its left end and
// its width in pixels.
struct LabelSpan {
  double left = 0;
  double width = 0;
};
LabelSpan CombLabelSpan(const CombMark& mark, int char_width = kCombCharWidth);

}  // namespace sonavel
