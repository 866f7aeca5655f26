#pragma once

#include "controls/window_controls.h"
#include "state/analysis_state.h"

namespace sonavel {

// What the refresh asks of the drawing and the speed measurement, which build
// on the analysis and so are reached through this interface.
class RefreshDisplay {
 public:
  virtual ~RefreshDisplay() = default;
  // Fills the whole drawing bitmap with white.
  virtual void ClearBitmap() = 0;
  // Draws the frame just analysed (FrameIndex, FrameTag, CurrentChannel and
  // the cleaned spectrum in SpectrumBuffer).
  virtual void grafik() = 0;
  // Recomputes the speed label from the two markers.
  virtual void Speed() = 0;
  // Copies the drawing bitmap onto Image1 and repaints it at once.
  virtual void ShowBitmap() = 0;
};

// The refresh: analyses and draws the left channel, the right one or both.
// Returns at once while no file could be opened.
void ToolButton3Click(AnalysisState& s, WindowControls& w, RefreshDisplay& display);

// The frame loop over channel CurrentChannel: at most 250 frames, each one
// loaded, conditioned, transformed, normalised, cleaned and drawn.
void AnalyseChannel(AnalysisState& s, WindowControls& w, RefreshDisplay& display);

inline constexpr int32_t kMaxFramesPerChannel = 250;

}  // namespace sonavel
