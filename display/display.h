#pragma once

#include <functional>

#include "analysis/refresh.h"
#include "display/renderer.h"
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
  void grafik() override {
    renderer_.grafik();
    if (OnFrameDrawn) OnFrameDrawn();
  }
  void Speed() override { meter_.Speed(); }
  void ShowBitmap() override { renderer_.ShowBitmap(); }

  SpectrogramRenderer& Renderer() { return renderer_; }
  SpeedMeter& Meter() { return meter_; }

  // Runs after each analysed frame is drawn, while its cleaned spectrum is
  // still in the state (the command line writes the spectra with it).
  std::function<void()> OnFrameDrawn;

 private:
  SpectrogramRenderer renderer_;
  SpeedMeter meter_;
};

}  // namespace sonavel
