#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "controls/edition.h"
#include "controls/offscreen_bitmap.h"
#include "state/analysis_state.h"

namespace sonavel {

// The colour of a 2D bin of level s: white below 0.5, else the channel's
// shade (red for the left, green for the right channel; dark for odd levels,
// bright for even ones) or, with phase colours, the colour of phase phi.
uint32_t BinColour(double s, int channel, bool phase_colours, double phi);

// The label of pixel column x: its frequency plus 0.4, rounded to whole hertz
// (an exact half away from zero), and " Hz". Throws when x_scale is 0.
std::string FrequencyLabel(int32_t sample_rate, int x, int32_t x_origin, double x_scale,
                           const Edition& edition);

// A span of pixel columns: [left, left + width).
struct ColumnSpan {
  int left = 0;
  int width = 0;
};

// Where the renderer shows its picture and its progress while a refresh runs:
// the window's image and gauge, or nowhere on the command line.
class PictureSink {
 public:
  virtual ~PictureSink() = default;
  // Copies the drawing onto the visible image and repaints it at once.
  virtual void ShowPicture(const OffscreenBitmap& /*bitmap*/) {}
  virtual void ShowGauge(bool /*visible*/) {}
  virtual void SetGaugeProgress(int /*progress*/) {}
  // Paces the 1D view.
  virtual void Pause(int /*milliseconds*/) {}
};

// Draws each analysed frame into the drawing bitmap as 3D waterfall, 2D
// spectrogram or 1D spectrum, and shows the bitmap as the run goes.
class SpectrogramRenderer {
 public:
  SpectrogramRenderer(AnalysisState& s, OffscreenBitmap& bitmap, PictureSink& sink,
                      const Edition& edition);

  // Draws the frame described by FrameIndex, FrameTag, CurrentChannel and
  // SpectrumBuffer (and PolarBuffer for phase colours).
  void grafik(bool phase_colours);
  // Writes the frequency label of column x at (x, Baseline) in `colour` and
  // shows the bitmap.
  void FrequenzMarke(int x, uint32_t colour);
  void ClearBitmap();
  void ShowBitmap();

  // While the 2D frequency scale is zoomed, the columns of the picture that
  // show it; the scale beyond them is left out and its two labels stand at
  // their edges. Nothing: the whole scale, as the geometry places it.
  void SetShownColumns(std::optional<ColumnSpan> shown) { shown_ = shown; }
  // The columns where the 2D and 1D pictures write their scale's two labels.
  int32_t ScaleLabelLeft();
  int32_t ScaleLabelRight();

 private:
  // The pixel column of scale position u (0 to 512), nearest(u XScale + XOrigin).
  int32_t Column(int u);
  int32_t AxisEnd() { return Column(512); }
  void DrawWaterfall();
  void DrawSpectrogramRow(bool phase_colours);
  void DrawSpectrum();

  AnalysisState& s_;
  OffscreenBitmap& bitmap_;
  PictureSink& sink_;
  const Edition& edition_;
  // The columns of all 513 scale positions, for the geometry they were
  // reckoned for: every frame of a run asks for the same ones.
  std::array<int32_t, 513> columns_{};
  double columns_x_scale_ = 0;
  int32_t columns_x_origin_ = 0;
  bool columns_valid_ = false;
  std::optional<ColumnSpan> shown_;
};

}  // namespace sonavel
