// The window's handlers for measuring by hand: the read-out under the
// pointer, the zoom of the 2D frequency scale, the snap of a click to its
// line with the speed from the snapped lines, and the harmonic comb.
#include <algorithm>
#include <cmath>

#include "app/window/picture_scales.h"
#include "app/window/sonavel_window.h"
#include "controls/number_format.h"

namespace sonavel {
namespace {

constexpr double kZoomStep = 1.4142135623730951;  // per notch of the wheel
constexpr double kMaxZoom = 32.0;
constexpr double kScaleEnd = 512.0;  // the last position of the frequency scale
// A click snaps to a line within this many bins of the picture's FFT.
constexpr double kSnapBins = 4.0;

}  // namespace

int TSonavel::ShownFirstColumn() const { return base_origin_; }

int TSonavel::ShownLastColumn() const {
  return nearest(kScaleEnd * static_cast<long double>(base_scale_) + base_origin_);
}

// The zoomed scale keeps the whole span's columns: position zoom_first_ at
// the axis origin, zoom_ times as many pixels per position. At zoom 1 this is
// the whole span's geometry exactly.
void TSonavel::ApplyZoomGeometry() {
  s_.XScale = base_scale_ * zoom_;
  s_.XOrigin = base_origin_ - nearest(zoom_first_ * base_scale_ * zoom_);
  if (zoom_ > 1)
    display_.Renderer().SetShownColumns(
        ColumnSpan{ShownFirstColumn(), ShownLastColumn() - ShownFirstColumn() + 1});
  else
    display_.Renderer().SetShownColumns(std::nullopt);
}

// Draws the picture at the new zoom; the markers move with the frequencies
// they mark, as far as they are still in view, and the snaps stay.
void TSonavel::ZoomTo(double zoom, double first) {
  zoom = std::clamp(zoom, 1.0, kMaxZoom);
  if (zoom < 1 + 1e-9) zoom = 1;
  first = zoom == 1 ? 0 : std::clamp(first, 0.0, kScaleEnd - kScaleEnd / zoom);
  // On the zoomed view's pixel grid, so that its origin column is exact.
  const double pixels_per_position = base_scale_ * zoom;
  first = std::round(first * pixels_per_position) / pixels_per_position;
  if (zoom == zoom_ && first == zoom_first_) return;
  struct Carried {
    MouseButton button;
    double position;
    std::optional<HandSnap> snap;
  };
  std::vector<Carried> carried;
  if (s_.UpperMarkerX != 0)
    carried.push_back({MouseButton::Left, (s_.UpperMarkerX - s_.XOrigin) / s_.XScale, upper_snap_});
  if (s_.LowerMarkerX != 0)
    carried.push_back(
        {MouseButton::Right, (s_.LowerMarkerX - s_.XOrigin) / s_.XScale, lower_snap_});
  const std::optional<HandSnap> upper = upper_snap_, lower = lower_snap_;

  zoom_ = zoom;
  zoom_first_ = first;
  ApplyZoomGeometry();
  RefreshWindow(s_, w_, display_);
  curves_drawn_ = false;
  DrawCurvesOver();
  upper_snap_ = upper;
  lower_snap_ = lower;
  for (Carried& marker : carried) {
    const int32_t column = nearest(marker.position * s_.XScale + s_.XOrigin);
    if (column < ShownFirstColumn() || column > ShownLastColumn()) continue;
    std::optional<PicturePoint> ring;
    if (marker.snap && marker.snap->line) {
      marker.snap->point.x = nearest(ColumnOfHz(s_, marker.snap->line->hz));
      ring = marker.snap->point;
      (marker.button == MouseButton::Left ? upper_snap_ : lower_snap_) = marker.snap;
    }
    display_.Meter().Image1MouseDown(marker.button, column, ring);
  }
  ShowSnappedSpeed();
  UpdateAxes();
}

void TSonavel::Image1Wheel(int x, int steps) {
  if (loading_ || Measuring() || !s_.FileValid || s_.GraphicMode != 2 || steps == 0) return;
  // The frequency under the pointer stays under it.
  const double position = (x - s_.XOrigin) / s_.XScale;
  const double zoom = std::clamp(zoom_ * std::pow(kZoomStep, steps), 1.0, kMaxZoom);
  ZoomTo(zoom, position - (x - base_origin_) / (base_scale_ * zoom));
}

void TSonavel::Image1Pan(int from_x, int to_x) {
  if (loading_ || Measuring() || !s_.FileValid || s_.GraphicMode != 2 || zoom_ == 1) return;
  ZoomTo(zoom_, zoom_first_ + (from_x - to_x) / (base_scale_ * zoom_));
}

void TSonavel::ResetZoom() {
  if (loading_ || Measuring() || !s_.FileValid) return;
  ZoomTo(1, 0);
}

void TSonavel::EscapePressed() {
  if (Measuring())
    CancelMeasurement();
  else
    ResetZoom();
}

// The line within kSnapBins of the picture's FFT of `hz` at `time_s`.
std::optional<SnappedLine> TSonavel::LineNear(double time_s, double hz) {
  if (s_.Recording.Frames() == 0) return std::nullopt;
  if (!snapper_) snapper_ = std::make_unique<LineSnapper>(s_.Recording);
  const double bin_hz = static_cast<double>(s_.SampleRate) / (s_.FftLast + 1);
  return snapper_->Snap(time_s, hz, kSnapBins * bin_hz);
}

std::optional<TSonavel::HandSnap> TSonavel::SnapNear(int x, int y) {
  if (!s_.FileValid || s_.SampleRate <= 0 || s_.Recording.Frames() == 0) return std::nullopt;
  const std::optional<PictureFrame> frame = FrameAtRow(s_, SpectrogramFrames(s_), y);
  if (!frame) return std::nullopt;
  HandSnap snap;
  snap.time_s = frame->time_s;
  snap.line = LineNear(frame->time_s, HzAtColumn(s_, x));
  snap.point = {snap.line ? nearest(ColumnOfHz(s_, snap.line->hz)) : x, frame->row};
  return snap;
}

void TSonavel::Image1MouseDown(MouseButton button, int x, int y) {
  if (Measuring()) return;
  const bool counts = s_.GraphicMode == 2 && s_.SampleRate > 0 && button != MouseButton::Middle;
  std::optional<HandSnap> snap = counts ? SnapNear(x, y) : std::nullopt;
  if (counts) {
    (button == MouseButton::Left ? upper_snap_ : lower_snap_) =
        snap ? snap : HandSnap{};  // a click off the frames snaps to nothing
    ShowSnappedSpeed();
  }
  std::optional<PicturePoint> ring;
  if (snap && snap->line) ring = snap->point;
  display_.Meter().Image1MouseDown(button, x, ring);
}

void TSonavel::ForgetSnaps() {
  upper_snap_.reset();
  lower_snap_.reset();
  w_.lblSnapped.SetCaption("");
  ShowResults();
}

// The speed from the snapped lines as the speed label reckons it, with the
// interval of what two moments can tell; the measured pass, when there is
// one, says how low the angle makes it read.
std::optional<TwoClickReading> TSonavel::HandReading() const {
  if (!upper_snap_ || !lower_snap_ || !upper_snap_->line || !lower_snap_->line) return std::nullopt;
  const HandSnap& up = *upper_snap_;
  const HandSnap& down = *lower_snap_;
  const FlyByPass* pass = nullptr;
  if (measured_)
    for (const FlyByPass& p : measured_->passes)
      if (pass == nullptr || std::abs(p.time_s.value - (up.time_s + down.time_s) / 2) <
                                 std::abs(pass->time_s.value - (up.time_s + down.time_s) / 2))
        pass = &p;
  return ReadTwoClicks({up.line->hz, up.line->sigma_hz, up.time_s},
                       {down.line->hz, down.line->sigma_hz, down.time_s},
                       FieldCelsius(w_.SpinEdit1.Value(), edition_), pass);
}

void TSonavel::ShowSnappedSpeed() {
  ShowResults();
  if (!upper_snap_ || !lower_snap_) {
    w_.lblSnapped.SetCaption("");
    return;
  }
  const std::optional<TwoClickReading> reading = HandReading();
  if (!reading) {
    w_.lblSnapped.SetCaption(edition_.Hand.NoLineToSnap);
    return;
  }
  std::string text = edition_.Hand.Snapped;
  ReplaceAll(text, "{kmh}", FormatFixed(reading->kmh, 1));
  ReplaceAll(text, "{low}", FormatFixed(reading->low_kmh, 1));
  ReplaceAll(text, "{high}", FormatFixed(reading->high_kmh, 1));
  w_.lblSnapped.SetCaption(text);
}

void TSonavel::Image1MouseMove(int x, int y, bool shift) {
  const bool frequency_scale = s_.GraphicMode == 2 || s_.GraphicMode == 3;
  if (loading_ || !s_.FileValid || s_.SampleRate <= 0 || !frequency_scale ||
      x < ShownFirstColumn() || x > ShownLastColumn()) {
    Image1MouseLeave();
    return;
  }
  // The 1D picture shows the last frame a refresh drew.
  const std::vector<PictureFrame> frames = SpectrogramFrames(s_);
  const std::optional<PictureFrame> frame =
      s_.GraphicMode == 2 ? FrameAtRow(s_, frames, y)
                          : (frames.empty() ? std::nullopt : std::optional(frames.back()));
  if (!frame) {
    Image1MouseLeave();
    return;
  }
  const double hz = HzAtColumn(s_, x);
  const std::optional<SnappedLine> line = LineNear(frame->time_s, hz);
  const double shown_hz = line ? line->hz : hz;
  std::string text = line ? edition_.Hand.ReadoutOnLine : edition_.Hand.Readout;
  ReplaceAll(text, "{f}", FormatFixed(shown_hz, line ? 1 : 0));
  ReplaceAll(text, "{t}", FormatFixed(frame->time_s, 2));
  w_.lblReadout.SetCaption(text);
  w_.Image1.SetComb(shift ? HarmonicComb(s_, shown_hz, ShownFirstColumn(), ShownLastColumn())
                          : std::vector<CombMark>{});
}

void TSonavel::Image1MouseLeave() {
  w_.lblReadout.SetCaption("");
  w_.Image1.SetComb({});
}

void TSonavel::UpdateAxes() {
  const bool frequency_scale = s_.GraphicMode == 2 || s_.GraphicMode == 3;
  if (!s_.FileValid || s_.SampleRate <= 0 || !frequency_scale) {
    w_.FrequencyAxis.SetTicks({});
    w_.TimeAxis.SetTicks({});
    return;
  }
  w_.FrequencyAxis.SetTicks(FrequencyTicks(s_, ShownFirstColumn(), ShownLastColumn()));
  w_.TimeAxis.SetTicks(s_.GraphicMode == 2 ? TimeTicks(SpectrogramFrames(s_))
                                           : std::vector<AxisTick>{});
}

}  // namespace sonavel
