#pragma once

#include "analysis/refresh.h"
#include "display/spectrogram_renderer.h"
#include "display/speed_meter.h"

namespace sonavel {

// The drawing and the speed measurement of the main window, as the refresh
// and the window's handlers reach them.
class Display : public RefreshDisplay {
 public:
  Display(AnalysisState& s, WindowControls& w, OffscreenBitmap& bitmap, Platform& platform,
          const Edition& edition)
      : renderer_(s, w, bitmap, platform, edition), meter_(s, w, bitmap, renderer_, edition) {}

  void ClearBitmap() override { renderer_.ClearBitmap(); }
  void grafik() override { renderer_.grafik(); }
  void Speed() override { meter_.Speed(); }
  void ShowBitmap() override { renderer_.ShowBitmap(); }

  SpectrogramRenderer& Renderer() { return renderer_; }
  SpeedMeter& Meter() { return meter_; }

 private:
  SpectrogramRenderer renderer_;
  SpeedMeter meter_;
};

}  // namespace sonavel
