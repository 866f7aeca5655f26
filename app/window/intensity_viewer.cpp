/*
 * Holds the part of the spectrogram in view and changes it as the user zooms and drags. Zooming
 * and panning read the pointer against Geometry(), which is worked out afresh from the current
 * view and size, set the wanted view, and leave it to Keep() to bring it back within the limits.
 * Without a spectrogram they do nothing, and Draw() passes on an empty one.
 */
#include "app/window/intensity_viewer.h"

#include <algorithm>
#include <cmath>

#include "app/window/intensity_scale.h"

namespace sonavel {
namespace {

// The square root of two, so two notches halve or double the span.
constexpr double kZoomStep = 1.4142135623730951;  // per notch, as the 2D view's
constexpr int kLeastCells = 8;                    // bins or frames the view shows at least

// A span [low, high] of `span` width placed within [least, most], moved as
// little as it can; a span wider than the room becomes the room.
void Within(double& low, double& high, double least, double most) {
  // Capping the span first keeps the clamp's upper bound from falling below its lower one. 90 to
  // 130 within 0 to 100 becomes 60 to 100.
  const double span = std::min(high - low, most - least);
  low = std::clamp(low, least, most - span);
  high = low + span;
}

}  // namespace

void IntensityViewer::SetData(std::shared_ptr<const MeasuringSpectrogram> spectrogram,
                              std::vector<FlyByPass> passes,
                              std::optional<RejectedCandidate> candidate) {
  // Compared before the move replaces data_. It is the object that counts, not its content:
  // handing in the same one again keeps the user's zoom.
  const bool other = spectrogram != data_;
  data_ = std::move(spectrogram);
  passes_ = std::move(passes);
  candidate_ = std::move(candidate);
  // Last, because Home() reads the passes and the candidate just stored.
  if (other) Reset();
}

void IntensityViewer::SetPasses(std::vector<FlyByPass> passes,
                                std::optional<RejectedCandidate> candidate) {
  passes_ = std::move(passes);
  candidate_ = std::move(candidate);
  Reset();
}

void IntensityViewer::SetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

IntensityViewport IntensityViewer::Extent() const {
  if (!data_ || data_->frames <= 0 || data_->bins <= 0) return {};
  const MeasuringSpectrogram& g = *data_;
  return {g.first_time_s - g.frame_step_s / 2, g.first_time_s + (g.frames - 0.5) * g.frame_step_s,
          g.first_hz - g.bin_step_hz / 2, g.first_hz + (g.bins - 0.5) * g.bin_step_hz};
}

IntensityViewport IntensityViewer::Home() const {
  IntensityViewport home = Extent();
  if (!data_) return home;
  // Before a measurement, where the recording sounds.
  const FrequencyBand band =
      passes_.empty() && !candidate_ ? SoundingBand(*data_) : PlotBand(*data_, passes_, candidate_);
  home.low_hz = band.low_hz;
  home.high_hz = band.high_hz;
  return home;
}

void IntensityViewer::Keep() {
  if (!data_) return;
  const IntensityViewport extent = Extent();
  const double least_hz = kLeastCells * data_->bin_step_hz;
  const double least_s = kLeastCells * data_->frame_step_s;
  // Widening comes before Within(), since it can push an edge past the extent. A spectrogram of 5
  // bins is first given a view of 8, which Within() then cuts to the 5 there are.
  if (view_.high_hz - view_.low_hz < least_hz) {
    const double middle = (view_.low_hz + view_.high_hz) / 2;
    view_.low_hz = middle - least_hz / 2;
    view_.high_hz = middle + least_hz / 2;
  }
  if (view_.last_s - view_.first_s < least_s) {
    const double middle = (view_.first_s + view_.last_s) / 2;
    view_.first_s = middle - least_s / 2;
    view_.last_s = middle + least_s / 2;
  }
  Within(view_.low_hz, view_.high_hz, extent.low_hz, extent.high_hz);
  Within(view_.first_s, view_.last_s, extent.first_s, extent.last_s);
}

void IntensityViewer::ZoomFrequency(int x, int steps) {
  if (!data_ || steps == 0) return;
  const IntensityGeometry geo = Geometry();
  const double hz = geo.HzAtColumn(x);
  const double share = (x + 0.5 - geo.left) / geo.plot_width;  // of the span left of the pointer
  const IntensityViewport extent = Extent();
  const double most = extent.high_hz - extent.low_hz;
  // The clamp below needs least <= most, which a spectrogram of fewer than kLeastCells bins would
  // break.
  const double least = std::min(kLeastCells * data_->bin_step_hz, most);
  const double span =
      std::clamp((view_.high_hz - view_.low_hz) / std::pow(kZoomStep, steps), least, most);
  // With 0 to 1000 Hz in view and the pointer a quarter of the way across, at 250 Hz, two notches
  // in give a span of 500 and a view of 125 to 625 Hz, 250 still at a quarter. Near the extent's
  // edge Keep() may shift the view, and the frequency then moves from under the pointer.
  view_.low_hz = hz - share * span;
  view_.high_hz = view_.low_hz + span;
  Keep();
}

void IntensityViewer::ZoomTime(int y, int steps) {
  if (!data_ || steps == 0) return;
  const IntensityGeometry geo = Geometry();
  const double t = geo.TimeAtRow(y);
  // Measured up from the plot's bottom edge, as time grows upward while rows grow downward.
  const double share = (geo.top + geo.plot_height - (y + 0.5)) / geo.plot_height;  // below it
  const IntensityViewport extent = Extent();
  const double most = extent.last_s - extent.first_s;
  const double least = std::min(kLeastCells * data_->frame_step_s, most);
  const double span =
      std::clamp((view_.last_s - view_.first_s) / std::pow(kZoomStep, steps), least, most);
  view_.first_s = t - share * span;
  view_.last_s = view_.first_s + span;
  Keep();
}

void IntensityViewer::Pan(int from_x, int from_y, int to_x, int to_y) {
  if (!data_) return;
  const IntensityGeometry geo = Geometry();
  // A drag to the right brings lower frequencies into view, hence the subtraction below; a drag
  // down brings later times, hence the addition. 100 of 400 pixels to the right over a 1000 Hz
  // span lowers both edges by 250 Hz.
  const double hz_shift = double(to_x - from_x) / geo.plot_width * (view_.high_hz - view_.low_hz);
  const double s_shift = double(to_y - from_y) / geo.plot_height * (view_.last_s - view_.first_s);
  view_.low_hz -= hz_shift;
  view_.high_hz -= hz_shift;
  view_.first_s += s_shift;
  view_.last_s += s_shift;
  Keep();
}

std::optional<IntensityPoint> IntensityViewer::At(int x, int y) const {
  if (!data_) return std::nullopt;
  const IntensityGeometry geo = Geometry();
  const double level = LevelAtPixel(*data_, geo, x, y);
  if (std::isnan(level)) return std::nullopt;
  // Time and frequency are those of the pixel's middle, while the level is that of its loudest
  // cell, which may lie beside it.
  return IntensityPoint{geo.TimeAtRow(y), geo.HzAtColumn(x), level};
}

void IntensityViewer::Draw(OffscreenBitmap& bitmap, const std::string& legend_unit) const {
  static const MeasuringSpectrogram kNone;
  DrawIntensity(bitmap, data_ ? *data_ : kNone, Geometry(), passes_, legend_unit, candidate_);
}

}  // namespace sonavel
