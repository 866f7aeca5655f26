#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/offscreen_bitmap.h"
#include "measure/flyby_measurement.h"

namespace sonavel {

// The part of the measuring spectrogram a view shows: the times at its
// bottom and top edges, the frequencies at its left and right edges.
struct IntensityViewport {
  double first_s = 0.0, last_s = 1.0;
  double low_hz = 0.0, high_hz = 1.0;
  bool operator==(const IntensityViewport&) const = default;
};

// Where the spectrogram lies in a picture, and how frequency (across) and
// time (upward, as in the 2D view) map onto its pixels. Column x covers the
// frequencies from HzAtEdge(x) to HzAtEdge(x + 1), row y the times from
// TimeAtEdge(y + 1) to TimeAtEdge(y); a pixel stands for its middle.
struct IntensityGeometry {
  IntensityViewport view;
  int width = 1, height = 1;  // of the whole picture
  // The plot, with room left of it for the times, below it for the
  // frequencies and right of it for the legend.
  int left = 0, top = 0, plot_width = 1, plot_height = 1;

  static IntensityGeometry Of(const IntensityViewport& view, int width, int height);

  double HzAtEdge(double x) const;
  double HzAtColumn(int x) const { return HzAtEdge(x + 0.5); }
  double ColumnOfHz(double hz) const;  // unrounded; its nearest column holds hz
  double TimeAtEdge(double y) const;
  double TimeAtRow(int y) const { return TimeAtEdge(y + 0.5); }
  double RowOfTime(double t) const;  // unrounded; its nearest row holds t
  bool InPlot(int x, int y) const {
    return x >= left && x < left + plot_width && y >= top && y < top + plot_height;
  }

  // The legend: a bar right of the plot, from 0 dB at its bottom to
  // kBlackLevelDb at its top, in the plot's rows.
  int LegendLeft() const { return left + plot_width + 10; }
  static constexpr int kLegendWidth = 10;
  double LegendLevelAtRow(int y) const;
};

// The cells a pixel covers: the bins of its column and the frames of its
// row, each from the first up to, not including, the last; empty outside
// the spectrogram. A pixel shows the loudest of them.
struct CellRange {
  int first = 0, last = 0;
  bool Empty() const { return last <= first; }
};
CellRange BinsOfColumn(const MeasuringSpectrogram& g, const IntensityGeometry& geometry, int x);
CellRange FramesOfRow(const MeasuringSpectrogram& g, const IntensityGeometry& geometry, int y);

// The level a plot pixel shows, in dB over the local noise; NaN where it
// lies outside the spectrogram.
double LevelAtPixel(const MeasuringSpectrogram& g, const IntensityGeometry& geometry, int x, int y);

// The colour of the fitted curves, as over the 2D picture: an azure blue,
// which no grey has.
inline constexpr uint32_t kIntensityCurveColour = 0xFF8000;

// A refused candidate's step, dashed: magenta, as in the command line's plot.
inline constexpr uint32_t kIntensityCandidateColour = 0xFF00FF;

// The intensity picture into `bitmap` (sized to the geometry): the levels in
// grey, the fitted curves of the passes over them (or the step of the
// candidate a refusal turned down), the frequency and time scales and the
// legend, each of its numbers followed by `legend_unit`.
void DrawIntensity(OffscreenBitmap& bitmap, const MeasuringSpectrogram& g,
                   const IntensityGeometry& geometry, const std::vector<FlyByPass>& passes,
                   const std::string& legend_unit,
                   const std::optional<RejectedCandidate>& candidate = std::nullopt);

// A picture without a spectrogram: `text` in the middle and, for `done` from
// 0 to 1, a bar of how far the work has come under it; below 0, no bar.
void DrawIntensityMessage(OffscreenBitmap& bitmap, const std::string& text, double done);

}  // namespace sonavel
