#pragma once

#include "analysis/frame_observer.h"
#include "app/window/renderer.h"
#include "app/window/speed_meter.h"
#include "controls/platform.h"
#include "controls/window_controls.h"

namespace sonavel {

// The drawing and the speed measurement as the main window binds them to its
// controls: it observes the refresh's frames, writes the detector's labels,
// shows the picture in Image1 and the 1D view's progress in Gauge1.
class Display : public FrameObserver, private PictureSink {
 public:
  Display(AnalysisState& s, WindowControls& w, OffscreenBitmap& bitmap, Platform& platform,
          const Edition& edition)
      : w_(w),
        platform_(platform),
        renderer_(s, bitmap, *this, edition),
        meter_(s, w, bitmap, renderer_, edition) {}

  // A channel's run begins with an empty speed label and a picture without markers.
  void ChannelStarted(int32_t) override {
    w_.Label1.SetCaption("");
    meter_.PictureRenewed();
    meter_.Speed();
  }
  void FrameAnalysed(const FrameReport& frame) override;
  void ChannelEnded(int32_t) override { w_.Gauge1.SetVisible(false); }

  // Draws the frame in the state with the phase colours as PCheckbox says.
  void grafik() { renderer_.grafik(w_.PCheckbox.Checked()); }
  void ClearBitmap() { renderer_.ClearBitmap(); }
  void Speed() { meter_.Speed(); }
  void ShowBitmap() { renderer_.ShowBitmap(); }

  SpectrogramRenderer& Renderer() { return renderer_; }
  SpeedMeter& Meter() { return meter_; }

 private:
  void ShowPicture(const OffscreenBitmap& bitmap) override { w_.Image1.Show(bitmap); }
  void ShowGauge(bool visible) override { w_.Gauge1.SetVisible(visible); }
  void SetGaugeProgress(int progress) override { w_.Gauge1.SetProgress(progress); }
  void Pause(int milliseconds) override { platform_.Sleep(milliseconds); }

  WindowControls& w_;
  Platform& platform_;
  SpectrogramRenderer renderer_;
  SpeedMeter meter_;
};

// The analysis settings that the window's controls and state stand for.
AnalysisSettings WindowSettings(const AnalysisState& s, const WindowControls& w);

// The refresh of the window: analyses with the controls' settings, draws
// every frame into the bitmap and shows it. Returns at once while no file
// could be opened.
void RefreshWindow(AnalysisState& s, WindowControls& w, Display& display);

}  // namespace sonavel
