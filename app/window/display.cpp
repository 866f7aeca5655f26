/*
 * Links the analysis with the window: it gathers the settings from controls and state, and passes
 * each analysed frame on to the labels and the renderer.
 */
#include "app/window/display.h"

#include "analysis/line_detector.h"
#include "analysis/refresh.h"

namespace sonavel {

void Display::FrameAnalysed(const FrameReport& frame) {
  // Without a detector result the labels keep their last text; the frame is drawn either way.
  if (frame.detected) {
    w_.LimLabel.SetCaption(LimitLabelText(frame.detector));
    w_.CFARLabel.SetCaption(CfarLabelText(frame.detector));
  }
  renderer_.grafik(frame.settings->phase_colours);
}

AnalysisSettings WindowSettings(const AnalysisState& s, const WindowControls& w) {
  AnalysisSettings settings;
  settings.fft_exponent = s.FftExponent;
  settings.accuracy = w.GenauRadioGroup.ItemIndex();
  settings.adaptive_detector = w.CFARCheckBox.Checked();
  settings.limit = w.LimTrackBar.Position();
  settings.points = w.CFARTrackBar.Position();
  settings.channel_choice = s.ChannelChoice;
  settings.graphic_mode = s.GraphicMode;
  settings.hop_units = s.HopUnits;
  settings.phase_colours = w.PCheckbox.Checked();
  return settings;
}

void RefreshWindow(AnalysisState& s, WindowControls& w, Display& display) {
  if (!s.FileValid) return;
  w.Image1.SetShowHint(false);
  // Cleared before the analysis, because Refresh draws frame by frame through FrameAnalysed; the
  // picture is shown once complete.
  display.ClearBitmap();
  Refresh(s, WindowSettings(s, w), display);
  w.Image1.SetShowHint(s.GraphicMode == 2);
  display.ShowBitmap();
}

}  // namespace sonavel
