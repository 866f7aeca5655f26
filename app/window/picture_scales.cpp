#include "app/window/picture_scales.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "controls/number_format.h"

namespace sonavel {
namespace {

constexpr int kCombHarmonics = 10;

// A tick's value in as few decimals as the step needs.
std::string StepText(double value, double step) {
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 3);
  return FormatFixed(value, decimals);
}

// Labelled ticks every `step` and unlabelled ones every `step / minor`, at
// the pixel that `at` gives each value of [from, to].
template <typename At>
std::vector<AxisTick> Ticks(double from, double to, double step, int minor, At at,
                            const std::function<std::string(double)>& text) {
  std::vector<AxisTick> ticks;
  if (!(step > 0) || !(to >= from)) return ticks;
  const double fine = step / minor;
  for (int64_t i = static_cast<int64_t>(std::ceil(from / fine - 1e-9));
       i * fine <= to + 1e-9 * step; ++i) {
    const double value = i * fine;
    const bool labelled = i % minor == 0;
    ticks.push_back({at(value), labelled ? text(value) : std::string()});
  }
  return ticks;
}

// Five unlabelled steps between two labels where they stay 6 pixels apart, else two.
int MinorCount(double label_pixels) { return label_pixels / 5 >= 6 ? 5 : 2; }

}  // namespace

double HzAtColumn(const AnalysisState& s, double x) {
  return (x - s.XOrigin) / s.XScale * s.SampleRate / 1024.0;
}

double ColumnOfHz(const AnalysisState& s, double hz) {
  return hz * 1024.0 / s.SampleRate * s.XScale + s.XOrigin;
}

std::optional<PictureFrame> FrameAtRow(const AnalysisState& s,
                                       const std::vector<PictureFrame>& frames, int y) {
  if (frames.empty()) return std::nullopt;
  const PictureFrame* best = &frames.front();
  for (const PictureFrame& frame : frames)
    if (std::abs(frame.row - y) < std::abs(best->row - y)) best = &frame;
  // A frame fills the rows up to the next one's.
  if (std::abs(best->row - y) > std::max(1.0, std::ceil(s.YScale))) return std::nullopt;
  return *best;
}

double RoundStep(double least) {
  if (!(least > 0) || !std::isfinite(least)) return 0;
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= least * (1 - 1e-12)) return factor * power;
  return 10 * power;
}

std::vector<AxisTick> FrequencyTicks(const AnalysisState& s, int first, int last,
                                     int label_spacing) {
  if (s.SampleRate <= 0 || s.XScale <= 0 || last <= first) return {};
  const double from = std::max(0.0, HzAtColumn(s, first)), to = HzAtColumn(s, last);
  const double hz_per_pixel = (to - HzAtColumn(s, first)) / (last - first);
  const double step = RoundStep(label_spacing * hz_per_pixel);
  const bool kilo = step >= 1000;
  return Ticks(
      from, to, step, MinorCount(step / hz_per_pixel),
      [&](double hz) { return nearest(ColumnOfHz(s, hz)); },
      [&](double hz) {
        if (hz == 0) return std::string("0");
        return kilo ? StepText(hz / 1000, step / 1000) + "k" : StepText(hz, step);
      });
}

std::vector<AxisTick> TimeTicks(const std::vector<PictureFrame>& frames, int label_spacing) {
  if (frames.size() < 2) return {};
  // Frames go up the picture as time goes on, evenly spaced.
  const PictureFrame& first = frames.front();
  const PictureFrame& last = frames.back();
  const double seconds_per_row = (last.time_s - first.time_s) / (first.row - last.row);
  if (!(seconds_per_row > 0)) return {};
  const double step = RoundStep(label_spacing * seconds_per_row);
  return Ticks(
      first.time_s, last.time_s, step, MinorCount(step / seconds_per_row),
      [&](double t) { return nearest(first.row - (t - first.time_s) / seconds_per_row); },
      [&](double t) { return StepText(t, step) + " s"; });
}

LabelSpan CombLabelSpan(const CombMark& mark, int char_width) {
  // "×" or "/" and the digits, two pixels right of the line.
  const int chars = 1 + (mark.k >= 10 ? 2 : 1);
  return {mark.x + 2, static_cast<double>(chars * char_width)};
}

std::vector<CombMark> HarmonicComb(const AnalysisState& s, double hz, int first, int last,
                                   int char_width) {
  std::vector<CombMark> marks;
  if (s.SampleRate <= 0 || !(hz > 0)) return marks;
  std::vector<LabelSpan> taken[kCombLabelRows];
  // A series whose label found no room labels none of its higher k either:
  // they lie closer still, and a gap in the numbering would mislead.
  bool series_full[2] = {false, false};
  for (int k = 1; k <= kCombHarmonics; ++k)
    for (bool multiple : {true, false}) {
      if (k == 1 && !multiple) continue;
      const double x = ColumnOfHz(s, multiple ? hz * k : hz / k);
      if (x < first || x > last) continue;
      CombMark mark{x, k, multiple, -1};
      const LabelSpan span = CombLabelSpan(mark, char_width);
      for (int row = 0; row < kCombLabelRows && mark.label_row < 0 && !series_full[multiple];
           ++row) {
        // A pixel's gap between neighbours keeps them apart to the eye.
        const bool free =
            std::none_of(taken[row].begin(), taken[row].end(), [&](const LabelSpan& t) {
              return span.left < t.left + t.width + 1 && t.left < span.left + span.width + 1;
            });
        if (free) {
          mark.label_row = row;
          taken[row].push_back(span);
        }
      }
      series_full[multiple] |= mark.label_row < 0;
      marks.push_back(mark);
    }
  return marks;
}

}  // namespace sonavel
