#include "analysis/refresh.h"

#include "analysis/fft.h"
#include "analysis/frame_conditioning.h"
#include "analysis/line_detector.h"

namespace sonavel {

void AnalyseChannel(AnalysisState& s, WindowControls& w, RefreshDisplay& display) {
  s.FrameTag = 0;
  s.FrameIndex = 0;
  s.ReadPos = 1;
  do {
    s.FrameTag = 50 * s.FrameIndex;
    ++s.FrameIndex;
    LoadFrame(s);
    if (!s.EndOfData) {
      NormalizeFrame(s);
      DifferenceFrame(s);
      TransformFrame(s, w);
      NormalizeSpectrum(s);
      if (s.DetectorOn) DetectLines(s, w);
      display.grafik();
    }
  } while (!s.EndOfData && s.FrameIndex < kMaxFramesPerChannel);
  w.Gauge1.SetVisible(false);
}

void ToolButton3Click(AnalysisState& s, WindowControls& w, RefreshDisplay& display) {
  if (!s.FileValid) return;
  w.Image1.SetShowHint(false);
  display.ClearBitmap();
  for (int32_t channel : {0, 1}) {
    const bool selected = s.ChannelChoice == channel || s.ChannelChoice == 2;
    if (!selected) continue;
    s.CurrentChannel = channel;
    s.UpperMarkerX = 0;
    s.LowerMarkerX = 0;
    w.Label1.SetCaption("");
    display.Speed();
    AnalyseChannel(s, w, display);
  }
  w.Image1.SetShowHint(s.GraphicMode == 2);
  display.ShowBitmap();
}

}  // namespace sonavel
