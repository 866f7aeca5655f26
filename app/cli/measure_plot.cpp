/*
 * Draws a measurement's spectrogram as a labelled picture with the fitted passes, or the candidate
 * of a refusal, laid over it. MeasurementPlot picks the bins of the band, derives from them one
 * PlotArea that fixes size and scales, and hands it to each drawing step. All steps map through
 * that area, so grey levels, axes, points and curves agree on where a frequency or a time lies.
 * The grey goes down first, since it sets every pixel of the spectrogram and would cover what was
 * drawn earlier.
 */
#include "app/cli/measure_plot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/measure_text.h"
#include "controls/edition.h"
#include "controls/number_format.h"

namespace sonavel::cli {
namespace {

constexpr int kLeft = 52;    // room for the time labels
constexpr int kBottom = 20;  // for the frequency labels
constexpr int kTop = 20;     // for the result
constexpr int kRight = 30;

// Where the spectrogram lies in the picture, and how frequency and time map
// onto its columns and rows.
struct PlotArea {
  int width = 0, height = 0;        // of the spectrogram
  int first_bin = 0, last_bin = 0;  // the bins shown, the last one excluded
  double first_hz = 0, last_hz = 1, first_s = 0, last_s = 1;

  // The ranges must not be empty, as both mappings divide by them; MeasurementPlot checks this
  // before it draws.
  double X(double hz) const { return kLeft + (hz - first_hz) / (last_hz - first_hz) * width; }
  // Rows count downward while time runs upward: first_s maps to kTop + height, last_s to kTop.
  double Y(double t) const { return kTop + height - (t - first_s) / (last_s - first_s) * height; }
};

// The label font has ASCII alone.
std::string Ascii(std::string text) {
  ReplaceAll(text, "→", "->");
  ReplaceAll(text, "±", "+-");
  ReplaceAll(text, "–", "-");
  return text;
}

// One entry per pass, joined by " | ", or the refusal's text when there is none; a refusal of None
// then reads as NoFlyBy. Speeds are stored in m/s, so 50 becomes 180.0 km/h.
std::string Title(const Measurement& m) {
  if (m.passes.empty())
    return Ascii(RefusalText(m.refusal == Refusal::None ? Refusal::NoFlyBy : m.refusal, m.candidate,
                             kEnglishEdition.Measure));
  std::string title;
  for (const FlyByPass& p : m.passes) {
    if (!title.empty()) title += " | ";
    title += FormatFixed(p.speed_ms.value * 3.6, 1) + " km/h (" +
             FormatFixed(p.speed_ms.low * 3.6, 1) + " to " + FormatFixed(p.speed_ms.high * 3.6, 1) +
             "), closest " + FormatFixed(p.distance_m.value, 1) + " m at " +
             FormatFixed(p.time_s.value, 2) + " s, f0 " + FormatFixed(p.f0_hz.value, 1) + " Hz";
  }
  return title;
}

void DrawGrey(OffscreenBitmap& bitmap, const MeasuringSpectrogram& g, const PlotArea& area) {
  const int shown_bins = area.last_bin - area.first_bin;
  for (int row = 0; row < area.height; ++row) {
    // The frames and bins under each pixel, their loudest shown.
    const int f0 = row * g.frames / area.height;
    // The max keeps at least one frame per row when the picture is stretched: with 100 frames on
    // 300 rows, row 4 starts at frame 1 and the division also ends at 1, so the end becomes 2.
    // With 1800 frames on 900 rows, each row covers two.
    const int f1 = std::max(f0 + 1, (row + 1) * g.frames / area.height);
    for (int column = 0; column < area.width; ++column) {
      const int b0 = area.first_bin + column * shown_bins / area.width;
      const int b1 = std::max(b0 + 1, area.first_bin + (column + 1) * shown_bins / area.width);
      // Starting at 0 draws any level below the local median like the median itself.
      float loudest = 0;
      for (int f = f0; f < f1; ++f)
        for (int b = b0; b < b1; ++b)
          loudest = std::max(loudest, g.level_db[static_cast<size_t>(f) * g.bins + b]);
      bitmap.SetPixel(kLeft + column, kTop + area.height - 1 - row, GreyColour(loudest));
    }
  }
}

void DrawAxes(OffscreenBitmap& bitmap, const PlotArea& area, int font_height) {
  bitmap.SetPenColor(kBlack);
  bitmap.SetPenMode(PenMode::Copy);
  bitmap.SetFontColor(kBlack);
  const int bottom = kTop + area.height;
  bitmap.MoveTo(kLeft - 1, kTop);
  bitmap.LineTo(kLeft - 1, bottom);
  bitmap.LineTo(kLeft + area.width, bottom);
  const double hz_step = ScaleStep(area.last_hz - area.first_hz, area.width, 90);
  // Starts at the first multiple of the step inside the range: from 730 Hz with a step of 500, the
  // first label is 1000 Hz.
  for (double hz = std::ceil(area.first_hz / hz_step) * hz_step; hz <= area.last_hz;
       hz += hz_step) {
    const int x = static_cast<int>(std::lround(area.X(hz)));
    bitmap.MoveTo(x, bottom);
    bitmap.LineTo(x, bottom + 4);
    const std::string label = ScaleLabel(hz) + " Hz";
    bitmap.TextOut(x - bitmap.TextWidth(label) / 2, bottom + 5, label);
  }
  const double s_step = ScaleStep(area.last_s - area.first_s, area.height, 40);
  for (double t = std::ceil(area.first_s / s_step) * s_step; t <= area.last_s; t += s_step) {
    const int y = static_cast<int>(std::lround(area.Y(t)));
    bitmap.MoveTo(kLeft - 5, y);
    bitmap.LineTo(kLeft - 1, y);
    const std::string label = ScaleLabel(t) + " s";
    bitmap.TextOut(kLeft - 7 - bitmap.TextWidth(label), y - font_height / 2, label);
  }
}

void DrawPass(OffscreenBitmap& bitmap, const FlyByPass& pass, const PlotArea& area) {
  for (const TrackedPoint& point : pass.points) {
    const int x = static_cast<int>(std::lround(area.X(point.frequency_hz)));
    const int y = static_cast<int>(std::lround(area.Y(point.time_s)));
    // Points of the band shown alone: the labels beside it stay clear.
    if (x - 1 < kLeft || x + 1 >= kLeft + area.width) continue;
    const uint32_t colour = point.used ? kPlotPointColour : kPlotOutlierColour;
    // Marks the columns on both sides and leaves the middle one free, so the tone under the point
    // stays visible: a point at (100, 200) colours columns 99 and 101 in rows 200 and 201.
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = -1; dx <= 1; dx += 2) bitmap.SetPixel(x + dx, y + dy, colour);
  }
  const auto [first_s, last_s] = PassTimes(pass);
  bitmap.SetPenColor(kPlotCurveColour);
  bitmap.SetPenMode(PenMode::Copy);
  // Rounding inward keeps the curve within the pass's times: 100.3 to 250.8 becomes rows 101 to
  // 250. The later time is the upper row.
  const int top = static_cast<int>(std::ceil(area.Y(last_s)));
  const int bottom = static_cast<int>(std::floor(area.Y(first_s)));
  for (int harmonic : pass.harmonics) {
    bool joined = false;
    // Walks row by row, because a curve has one frequency at each time but may cross a column more
    // than once; t is the inverse of PlotArea::Y.
    for (int y = bottom; y >= top; --y) {
      const double t =
          area.first_s + (kTop + area.height - y) * (area.last_s - area.first_s) / area.height;
      const double x = area.X(pass.HeardHz(harmonic, t));
      if (!std::isfinite(x) || x < kLeft || x >= kLeft + area.width) {
        // Ends the line where the curve leaves the band, so that its return starts a new one
        // instead of being joined across the gap.
        joined = false;
        continue;
      }
      const int column = static_cast<int>(std::lround(x));
      if (joined)
        bitmap.LineTo(column, y);
      else
        bitmap.MoveTo(column, y);
      bitmap.SetPixel(column, y, kPlotCurveColour);
      joined = true;
    }
  }
}

// The step a pass at the candidate would make, each harmonic's: its approach
// tone for a while before its time, its recede tone after, joined at its time.
void DrawCandidate(OffscreenBitmap& bitmap, const RejectedCandidate& c, const PlotArea& area) {
  // Heights from MeasurementPlot are 300 to 900, which gives a reach of 37.5 to 112.5 pixels.
  const double reach = std::max(12.0, area.height / 8.0);  // pixels before and after
  DrawCandidateStep(
      bitmap, c, [&](double hz) { return area.X(hz); }, area.Y(c.time_s), reach,
      Rect{kLeft, kTop, area.width, area.height}, kPlotCandidateColour);
}

}  // namespace

OffscreenBitmap MeasurementPlot(const Measurement& m, const GlyphSet& font) {
  const MeasuringSpectrogram& g = m.spectrogram;
  // DrawGrey indexes level_db by frame and bin without a check of its own, so a table that is too
  // short must stop here.
  if (g.frames <= 0 || g.bins <= 0 ||
      g.level_db.size() < static_cast<size_t>(g.frames) * static_cast<size_t>(g.bins))
    return OffscreenBitmap(font, 1, 1);
  // Written as a negation so that NaN is turned away as well; bin_of divides by this step.
  if (!(g.bin_step_hz > 0)) return OffscreenBitmap(font, 1, 1);
  PlotArea area;
  // The whole bins of the band; bin b spans b - 1/2 to b + 1/2 steps, frame f likewise.
  const FrequencyBand band = PlotBand(m);
  // The added half puts whole numbers on bin edges: with first_hz 0 and steps of 10 Hz, 95 Hz
  // gives 10.0, the lower edge of bin 10, and 100 Hz gives 10.5, its middle.
  const auto bin_of = [&](double hz) { return (hz - g.first_hz) / g.bin_step_hz + 0.5; };
  area.first_bin = std::clamp(static_cast<int>(std::floor(bin_of(band.low_hz))), 0, g.bins - 1);
  // Leaves at least one bin, even for a band outside the spectrogram, so the frequency range
  // cannot collapse to nothing.
  area.last_bin =
      std::clamp(static_cast<int>(std::ceil(bin_of(band.high_hz))), area.first_bin + 1, g.bins);
  // Small spectrograms are stretched and large ones reduced: 250 bins take 400 columns, 3000 take
  // 1200.
  area.width = std::clamp(area.last_bin - area.first_bin, 400, 1200);
  area.height = std::clamp(g.frames, 300, 900);
  // The scale runs from outer edge to outer edge: bins 10 to 20 at 10 Hz, so last_bin 21, span 95
  // to 205 Hz.
  area.first_hz = g.first_hz + (area.first_bin - 0.5) * g.bin_step_hz;
  area.last_hz = g.first_hz + (area.last_bin - 0.5) * g.bin_step_hz;
  area.first_s = g.first_time_s - g.frame_step_s / 2;
  area.last_s = area.first_s + g.frames * g.frame_step_s;
  if (!(area.last_hz > area.first_hz) || !(area.last_s > area.first_s))
    return OffscreenBitmap(font, 1, 1);

  OffscreenBitmap bitmap(font, kLeft + area.width + kRight, kTop + area.height + kBottom);
  bitmap.FillWhite();
  DrawGrey(bitmap, g, area);
  DrawAxes(bitmap, area, font.Height());
  for (const FlyByPass& pass : m.passes) DrawPass(bitmap, pass, area);
  if (m.passes.empty() && m.candidate) DrawCandidate(bitmap, *m.candidate, area);
  bitmap.SetFontColor(kBlack);
  bitmap.TextOut(kLeft, 3, Title(m));
  return bitmap;
}

}  // namespace sonavel::cli
