// The window's size: the toolkit's scaling for the screen's resolution, and
// the picture and the controls below it following a resize.
#include <algorithm>
#include <cmath>

#include "app/window/sonavel_window.h"
#include "app/window/window_layout.h"

namespace sonavel {

// The toolkit's proportional scaling of the window and all its controls.
void TSonavel::ScaleBy(double factor) {
  auto scaled = [factor](int v) { return static_cast<int>(std::lround(v * factor)); };
  for (const NamedControl& named : w_.All()) {
    const Rect b = named.control->Bounds();
    named.control->SetBounds({scaled(b.left), scaled(b.top), scaled(b.width), scaled(b.height)});
  }
}

void TSonavel::FormResize() {
  const int width = w_.Window.Width();
  const int height = w_.Window.Height();
  w_.Image1.SetSize(width > 231 ? width - 231 : 1, height > 167 ? height - 167 : 1);
  bitmap_.SetSize(w_.Image1.Width(), w_.Image1.Height());
  s_.XOrigin = base_origin_;  // the zoom scales the whole span's geometry
  s_.XScale = static_cast<double>(w_.Image1.Width() - s_.XOrigin) / (615 - s_.XOrigin);
  base_scale_ = s_.XScale;
  ApplyZoomGeometry();
  w_.Gauge1.SetLeft(width - 342);
  w_.lblInfo.SetTop(w_.Image1.Top() + w_.Image1.Height() + 15);
  w_.lblMeasured.SetBounds({w_.lblMeasured.Left(),
                            w_.Image1.Top() + w_.Image1.Height() + measured_gap_,
                            std::max(w_.Image1.Width() - 2, 1), w_.lblMeasured.Height()});
  s_.Baseline = w_.Image1.Height() - 21;
  s_.YScale = s_.Baseline / 250.0;
  PlaceOverview();
  PlaceIntensity();
  ShowIntensity();
  ShowListening();
  trigger();
}

// A strip that would push the window past the screen's work area takes its
// room from the window instead: the strip and the status bar stay in sight.
// The edition's smallest size still holds.
void TSonavel::KeepOnScreen(bool with_overview) {
  const Rect area = platform_.AvailableArea();
  if (area.width <= 0 || area.height <= 0) return;
  const int extra_width = w_.TimeAxis.Visible() ? kTimeAxisWidth : 0;
  const int extra_height = with_overview ? kOverviewHeight : 0;
  const Rect was = w_.Window.Bounds();
  Rect now = was;
  now.width = std::max({std::min(was.width, area.width - extra_width), w_.Window.MinWidth(), 1});
  now.height =
      std::max({std::min(was.height, area.height - extra_height), w_.Window.MinHeight(), 1});
  now.left = std::clamp(was.left, area.left,
                        std::max(area.left, area.left + area.width - now.width - extra_width));
  now.top = std::clamp(was.top, area.top,
                       std::max(area.top, area.top + area.height - now.height - extra_height));
  if (now == was) return;
  w_.Window.SetBounds(now);
  if (now.width != was.width || now.height != was.height) FormResize();
}

}  // namespace sonavel
