/*
 * Paints a measured spectrogram as a grey picture with frequency across and time running upwards,
 * together with its scales, a legend and the curves of the fitted passes. IntensityGeometry
 * converts between pixels and units, and the other functions take their positions from it, so
 * picture, scales and curves line up. BinsOfColumn and FramesOfRow turn a pixel into ranges of
 * cells, for the drawing and for LevelAtPixel alike. A pixel shows the loudest cell it covers, so
 * a narrow line is not lost when many cells share one pixel.
 */
#include "app/window/intensity_image.h"

#include <algorithm>
#include <cmath>

#include "app/window/intensity_scale.h"

namespace sonavel {
namespace {

constexpr int kLeftRoom = 46;    // the time labels
constexpr int kBottomRoom = 18;  // the frequency labels
constexpr int kTopRoom = 6;      // half a label above the top tick
constexpr int kRightRoom = 62;   // the legend and its labels
constexpr uint32_t kScaleColour = kBlack;
constexpr uint32_t kOutsideColour = 0xF0F0F0;  // beyond the spectrogram's band or times

// Rounds down for negative values too, where a plain cast goes towards zero: -0.3 gives -1.
int Floor(double v) { return static_cast<int>(std::floor(v)); }

// The cells from the one holding `from` up to the one holding `to`, that one
// left out unless it is the first: `from` and `to` in cells, cell i
// covering i - 1/2 to i + 1/2. A span reaching past either end (the callers
// pass only spans that overlap the cells) keeps its cells within.
CellRange Cells(double from, double to, int count) {
  // With 10 cells, a span from 2.6 to 4.2 gives cell 3 alone, and the next span, starting at 4.2,
  // begins with cell 4, so neighbours neither overlap nor leave a gap. A span within one cell, 2.1
  // to 2.3, still gets cell 2, since the end is at least first + 1.
  const int first = std::clamp(Floor(from + 0.5), 0, count - 1);
  const int last = std::clamp(Floor(to + 0.5), first + 1, count);
  return {first, last};
}

void DrawScales(OffscreenBitmap& bitmap, const IntensityGeometry& geo) {
  bitmap.SetPenColor(kScaleColour);
  bitmap.SetPenMode(PenMode::Copy);
  bitmap.SetFontColor(kScaleColour);
  const int bottom = geo.top + geo.plot_height;
  const int right = geo.left + geo.plot_width;
  // The frame just outside the plot.
  bitmap.MoveTo(geo.left - 1, geo.top - 1);
  bitmap.LineTo(right, geo.top - 1);
  bitmap.LineTo(right, bottom);
  bitmap.LineTo(geo.left - 1, bottom);
  bitmap.LineTo(geo.left - 1, geo.top - 1);
  const IntensityViewport& v = geo.view;
  const double hz_step = ScaleStep(v.high_hz - v.low_hz, geo.plot_width, 80);
  // Starts at the first multiple of the step within the view: from 430 Hz with a step of 200 the
  // first tick is at 600.
  for (double hz = std::ceil(v.low_hz / hz_step) * hz_step; hz <= v.high_hz; hz += hz_step) {
    const int x = static_cast<int>(std::lround(geo.ColumnOfHz(hz)));
    // Rounding can put a tick on the frame: one exactly at the upper frequency lands on `right`
    // and is left out.
    if (x < geo.left || x >= right) continue;
    bitmap.MoveTo(x, bottom);
    bitmap.LineTo(x, bottom + 4);
    const std::string label = ScaleLabel(hz) + " Hz";
    const int width = bitmap.TextWidth(label);
    // Centred under the tick, but moved inwards where the text would leave the bitmap.
    bitmap.TextOut(std::max(0, std::min(x - width / 2, geo.width - width)), bottom + 5, label);
  }
  const double s_step = ScaleStep(v.last_s - v.first_s, geo.plot_height, 36);
  const int half_text = bitmap.TextHeight() / 2;
  for (double t = std::ceil(v.first_s / s_step) * s_step; t <= v.last_s; t += s_step) {
    const int y = static_cast<int>(std::lround(geo.RowOfTime(t)));
    if (y < geo.top || y >= bottom) continue;
    bitmap.MoveTo(geo.left - 5, y);
    bitmap.LineTo(geo.left - 1, y);
    const std::string label = ScaleLabel(t) + " s";
    bitmap.TextOut(std::max(0, geo.left - 7 - bitmap.TextWidth(label)), y - half_text, label);
  }
}

void DrawLegend(OffscreenBitmap& bitmap, const IntensityGeometry& geo, const std::string& unit) {
  const int x0 = geo.LegendLeft();
  const int x1 = x0 + IntensityGeometry::kLegendWidth;
  for (int y = geo.top; y < geo.top + geo.plot_height; ++y) {
    // The same colour function as for the plot, so a grey in the picture can be looked up in the
    // bar.
    const uint32_t colour = GreyColour(geo.LegendLevelAtRow(y));
    for (int x = x0; x < x1; ++x) bitmap.SetPixel(x, y, colour);
  }
  bitmap.SetPenColor(kScaleColour);
  bitmap.SetPenMode(PenMode::Copy);
  bitmap.SetFontColor(kScaleColour);
  bitmap.MoveTo(x0 - 1, geo.top - 1);
  bitmap.LineTo(x1, geo.top - 1);
  bitmap.LineTo(x1, geo.top + geo.plot_height);
  bitmap.LineTo(x0 - 1, geo.top + geo.plot_height);
  bitmap.LineTo(x0 - 1, geo.top - 1);
  const int half_text = bitmap.TextHeight() / 2;
  const double step = ScaleStep(kBlackLevelDb, geo.plot_height, 2 * bitmap.TextHeight());
  // The small allowance keeps the top label when the added steps end a rounding error above the
  // limit.
  for (double db = 0; db <= kBlackLevelDb + 1e-9; db += step) {
    // The row whose middle stands for db, 0 dB at the bar's bottom edge.
    const int y =
        std::clamp(geo.top + geo.plot_height -
                       static_cast<int>(std::lround(db / kBlackLevelDb * geo.plot_height)),
                   geo.top, geo.top + geo.plot_height - 1);
    bitmap.MoveTo(x1, y);
    bitmap.LineTo(x1 + 4, y);
    bitmap.TextOut(x1 + 6, std::max(0, y - half_text), ScaleLabel(db) + " " + unit);
  }
}

void DrawCurves(OffscreenBitmap& bitmap, const IntensityGeometry& geo,
                const std::vector<FlyByPass>& passes) {
  bitmap.SetPenColor(kIntensityCurveColour);
  bitmap.SetPenMode(PenMode::Copy);
  for (const FlyByPass& pass : passes) {
    const auto [first_s, last_s] = PassTimes(pass);
    for (int harmonic : pass.harmonics) {
      bool joined = false;
      // Goes from the bottom row up, so time increases and each row gives the curve one point.
      for (int y = geo.top + geo.plot_height - 1; y >= geo.top; --y) {
        const double t = geo.TimeAtRow(y);
        // Outside the pass's times the line is broken, so that the next valid row starts afresh
        // instead of being joined across the gap.
        if (t < first_s || t > last_s) {
          joined = false;
          continue;
        }
        const double x = geo.ColumnOfHz(pass.HeardHz(harmonic, t));
        // The limits are half a pixel outside the columns, so the rounding below always lands
        // inside the plot. The finite check must come before that rounding.
        if (!std::isfinite(x) || x < geo.left - 0.5 || x >= geo.left + geo.plot_width - 0.5) {
          joined = false;
          continue;
        }
        const int column = static_cast<int>(std::lround(x));
        // LineTo leaves out its end pixel: each row's own pixel is set too.
        if (joined) bitmap.LineTo(column, y);
        bitmap.MoveTo(column, y);
        bitmap.SetPixel(column, y, kIntensityCurveColour);
        joined = true;
      }
    }
  }
}

}  // namespace

// A bitmap of 600 by 400 leaves a plot of 492 by 376. Sizes are at least 1, so the conversions
// never divide by a zero size; they also divide by the spans of the view, which therefore must not
// be empty.
IntensityGeometry IntensityGeometry::Of(const IntensityViewport& view, int width, int height) {
  IntensityGeometry g;
  g.view = view;
  g.width = std::max(1, width);
  g.height = std::max(1, height);
  g.left = kLeftRoom;
  g.top = kTopRoom;
  g.plot_width = std::max(1, g.width - kLeftRoom - kRightRoom);
  g.plot_height = std::max(1, g.height - kTopRoom - kBottomRoom);
  return g;
}

// Takes an edge, not a pixel: x is the left edge of column x and x + 1 its right one. With the
// plot starting at 46 and 10 Hz to a column, edge 47 lies 10 Hz above the low end.
double IntensityGeometry::HzAtEdge(double x) const {
  return view.low_hz + (x - left) / plot_width * (view.high_hz - view.low_hz);
}

// Gives the column whose middle stands for hz, hence the half pixel taken off: in the same plot, 5
// Hz above the low end gives exactly 46.
double IntensityGeometry::ColumnOfHz(double hz) const {
  return left + (hz - view.low_hz) / (view.high_hz - view.low_hz) * plot_width - 0.5;
}

// Rows count downwards and time upwards, so the plot's lower edge is the first time and its upper
// edge the last.
double IntensityGeometry::TimeAtEdge(double y) const {
  return view.first_s + (top + plot_height - y) / plot_height * (view.last_s - view.first_s);
}

double IntensityGeometry::RowOfTime(double t) const {
  return top + plot_height - (t - view.first_s) / (view.last_s - view.first_s) * plot_height - 0.5;
}

// Taken at the middle of the row, so the lowest row is half a row above 0 dB and the highest half
// a row below the black level.
double IntensityGeometry::LegendLevelAtRow(int y) const {
  return (top + plot_height - (y + 0.5)) / plot_height * kBlackLevelDb;
}

CellRange BinsOfColumn(const MeasuringSpectrogram& g, const IntensityGeometry& geo, int x) {
  if (g.bins <= 0 || !(g.bin_step_hz > 0)) return {};
  const auto bin = [&](double hz) { return (hz - g.first_hz) / g.bin_step_hz; };
  // Bin i is centred on first_hz + i * bin_step_hz. With bins 4 Hz apart from 0, a column from 10
  // to 20 Hz spans 2.5 to 5 and takes bins 3 and 4.
  const double from = bin(geo.HzAtEdge(x)), to = bin(geo.HzAtEdge(x + 1));
  // A column wholly beyond the outer halves of the first and last bin gets no cells; Cells would
  // otherwise clamp it onto an edge bin.
  if (to <= -0.5 || from >= g.bins - 0.5) return {};
  return Cells(from, to, g.bins);
}

CellRange FramesOfRow(const MeasuringSpectrogram& g, const IntensityGeometry& geo, int y) {
  if (g.frames <= 0 || !(g.frame_step_s > 0)) return {};
  const auto frame = [&](double t) { return (t - g.first_time_s) / g.frame_step_s; };
  // The row's lower edge, y + 1, is the earlier time and so comes first.
  const double from = frame(geo.TimeAtEdge(y + 1)), to = frame(geo.TimeAtEdge(y));
  if (to <= -0.5 || from >= g.frames - 0.5) return {};
  return Cells(from, to, g.frames);
}

double LevelAtPixel(const MeasuringSpectrogram& g, const IntensityGeometry& geo, int x, int y) {
  // NAN stands for no level, both outside the plot and where the spectrogram has no data.
  if (!geo.InPlot(x, y)) return NAN;
  const CellRange bins = BinsOfColumn(g, geo, x), frames = FramesOfRow(g, geo, y);
  if (bins.Empty() || frames.Empty()) return NAN;
  // Starts at 0, as in DrawIntensity, so a negative level reads as 0 and the value agrees with the
  // grey drawn.
  float loudest = 0;
  for (int f = frames.first; f < frames.last; ++f) {
    const float* row = &g.level_db[static_cast<size_t>(f) * g.bins];
    for (int b = bins.first; b < bins.last; ++b) loudest = std::max(loudest, row[b]);
  }
  return loudest;
}

void DrawIntensity(OffscreenBitmap& bitmap, const MeasuringSpectrogram& g,
                   const IntensityGeometry& geo, const std::vector<FlyByPass>& passes,
                   const std::string& legend_unit,
                   const std::optional<RejectedCandidate>& candidate) {
  bitmap.SetSize(geo.width, geo.height);
  bitmap.FillWhite();
  // The levels must fill the whole grid before they are indexed; if not, the plot stays white and
  // only scales and legend are drawn. The product is formed in size_t, where large grids do not
  // overflow an int.
  const bool whole =
      g.frames > 0 && g.bins > 0 && g.level_db.size() >= static_cast<size_t>(g.frames) * g.bins;
  if (whole) {
    // Each column's bins once; each row takes the loudest of its frames, then of the bins.
    std::vector<CellRange> columns(geo.plot_width);
    // The bins of a column do not depend on the row, so one pass serves the whole plot.
    for (int c = 0; c < geo.plot_width; ++c) columns[c] = BinsOfColumn(g, geo, geo.left + c);
    std::vector<float> loudest(g.bins);
    for (int r = 0; r < geo.plot_height; ++r) {
      const int y = geo.top + r;
      const CellRange frames = FramesOfRow(g, geo, y);
      if (frames.Empty()) {
        for (int c = 0; c < geo.plot_width; ++c) bitmap.SetPixel(geo.left + c, y, kOutsideColour);
        continue;
      }
      // Emptied for each row. Taking the loudest over the frames and then over a column's bins
      // gives the same value as searching the whole rectangle, but reads each frame once per row
      // and not once per pixel.
      std::fill(loudest.begin(), loudest.end(), 0.0f);
      for (int f = frames.first; f < frames.last; ++f) {
        const float* row = &g.level_db[static_cast<size_t>(f) * g.bins];
        for (int b = 0; b < g.bins; ++b) loudest[b] = std::max(loudest[b], row[b]);
      }
      for (int c = 0; c < geo.plot_width; ++c) {
        const CellRange bins = columns[c];
        uint32_t colour = kOutsideColour;
        if (!bins.Empty()) {
          float level = 0;
          for (int b = bins.first; b < bins.last; ++b) level = std::max(level, loudest[b]);
          colour = GreyColour(level);
        }
        bitmap.SetPixel(geo.left + c, y, colour);
      }
    }
    // Drawn after the grey cells, which would cover the curves.
    DrawCurves(bitmap, geo, passes);
    // A rejected candidate is marked only when there is no pass. The length passed on is an eighth
    // of the plot's height but at least 12: 376 rows give 47.
    if (passes.empty() && candidate)
      DrawCandidateStep(
          bitmap, *candidate, [&](double hz) { return geo.ColumnOfHz(hz); },
          geo.RowOfTime(candidate->time_s), std::max(12.0, geo.plot_height / 8.0),
          Rect{geo.left, geo.top, geo.plot_width, geo.plot_height}, kIntensityCandidateColour);
  }
  DrawScales(bitmap, geo);
  DrawLegend(bitmap, geo, legend_unit);
}

// A negative `done` means text without a bar; otherwise it is the fraction finished.
void DrawIntensityMessage(OffscreenBitmap& bitmap, const std::string& text, double done) {
  bitmap.FillWhite();
  bitmap.SetFontColor(kBlack);
  const int middle = bitmap.Height() / 2;
  bitmap.TextOut((bitmap.Width() - bitmap.TextWidth(text)) / 2, middle - bitmap.TextHeight(), text);
  if (done < 0) return;
  // The bar is 200 wide, or less where the bitmap needs 10 free columns on each side: 120 gives
  // 100.
  const int width = std::min(200, bitmap.Width() - 20);
  const int x0 = (bitmap.Width() - width) / 2, y0 = middle + 6;
  bitmap.SetPenColor(kBlack);
  bitmap.SetPenMode(PenMode::Copy);
  bitmap.MoveTo(x0 - 1, y0 - 1);
  bitmap.LineTo(x0 + width, y0 - 1);
  bitmap.LineTo(x0 + width, y0 + 8);
  bitmap.LineTo(x0 - 1, y0 + 8);
  bitmap.LineTo(x0 - 1, y0 - 1);
  // Clamped so that a fraction above 1 cannot fill past the frame: 0.25 of 200 fills 50 columns.
  const int filled = static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * width));
  for (int y = y0; y < y0 + 8; ++y)
    for (int x = x0; x < x0 + filled; ++x) bitmap.SetPixel(x, y, 0x505050);
}

}  // namespace sonavel
