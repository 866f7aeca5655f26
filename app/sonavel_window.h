#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/edition.h"
#include "controls/errors.h"
#include "controls/glyphs.h"
#include "controls/offscreen_bitmap.h"
#include "controls/platform.h"
#include "controls/window_controls.h"
#include "display/display.h"
#include "state/analysis_state.h"
#include "wav/recording_decoder.h"

namespace sonavel {

// The main window: its controls, its drawing bitmap and every handler, from
// start-up to exit. It works on the control models and the platform
// services, so the whole event flow runs without a display.
class TSonavel {
 public:
  TSonavel(AnalysisState& state, Platform& platform, const Edition& edition,
           const GlyphSet& label_font);
  TSonavel(const TSonavel&) = delete;
  TSonavel& operator=(const TSonavel&) = delete;

  // The decoder of the recordings that are not PCM or float WAV files; without
  // one, only those open.
  void SetDecoder(RecordingDecoder* other_formats) { other_formats_ = other_formats; }

  WindowControls& Controls() { return w_; }
  OffscreenBitmap& Bitmap() { return bitmap_; }
  Display& GetDisplay() { return display_; }
  const Edition& GetEdition() const { return edition_; }

  // Runs a handler as the toolkit does for an event: an error ends it and is
  // shown in the standard error box; what it changed before stays.
  void Guarded(const std::function<void()>& handler);

  // Start-up; `arguments` are the command line's, without the program name.
  void FormCreate(const std::vector<std::string>& arguments);
  void FormResize();
  void InitWAVFile();
  bool IsDefaultDpi();
  void trigger();
  void Timer1Timer();

  void ToolButton1Click();
  void ToolButton2Click();
  void ToolButton3Click();
  void ToolButton4Click();
  void ToolButton5Click();
  void ToolButton8Click();
  void KanalRadioGroupClick();
  void GenauRadioGroupClick();
  void GrafikRadioClick();
  void PCheckboxClick();
  void CFARCheckBoxClick();
  void LimTrackBarChange();
  void CFARTrackBarChange();
  void TrackBar1Change();
  void SpinEdit1Change();
  void Image1MouseDown(MouseButton button, int x, int y);

 private:
  void ScaleBy(double factor);
  void ShowFileName();

  AnalysisState& s_;
  Platform& platform_;
  const Edition& edition_;
  WindowControls w_;
  OffscreenBitmap bitmap_;
  Display display_;
  RecordingDecoder* other_formats_ = nullptr;
};

}  // namespace sonavel
