#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analysis/analysis_settings.h"
#include "analysis/frame_observer.h"
#include "app/window/renderer.h"
#include "controls/glyphs.h"
#include "controls/offscreen_bitmap.h"
#include "state/analysis_state.h"
#include "wav/load_result.h"

namespace sonavel::cli {

// One recording analysed and drawn by the engine as the window does, without
// a window: the state as start-up leaves it, a drawing of the given size.
class RecordingAnalysis {
 public:
  RecordingAnalysis(const GlyphSet& font, int width, int height);
  RecordingAnalysis(const RecordingAnalysis&) = delete;
  RecordingAnalysis& operator=(const RecordingAnalysis&) = delete;

  // Whether a load keeps the recording at full precision beyond the store
  // (the default): only another part than the first needs it.
  void KeepWholeRecording(bool keep) { state_->Recording.KeepSamples(keep); }

  // Opens and reads the file; the message for the user when it cannot be read:
  // the window's status text and the reason, or the error box's text.
  std::optional<std::string> Load(const std::string& path);
  const LoadResult& Loaded() const { return loaded_; }

  // Moves the part of a long recording that is analysed to start at
  // `start_seconds`, or as near as the part still lies in the recording; its
  // first frame. A recording the store holds whole, or one loaded without
  // keeping it whole, keeps its start at 0.
  int64_t SelectPart(double start_seconds);

  // Analyses and draws the recording. The window refreshes once when it opens
  // a file and once more 250 ms later, and its adaptive line detector carries
  // its limit from one refresh to the next: so here, the drawn refresh follows
  // one that only settles the detector. `observer` sees the drawn refresh's
  // frames after they are drawn.
  void Render(AnalysisSettings settings, FrameObserver* observer = nullptr);

  AnalysisState& State() { return *state_; }
  // The drawing of the last Render.
  const OffscreenBitmap& Bitmap() const { return *bitmap_; }

 private:
  std::unique_ptr<AnalysisState> state_;
  const GlyphSet& font_;
  int width_, height_;
  std::optional<OffscreenBitmap> bitmap_;  // made by Render: a load alone draws nothing
  PictureSink sink_;
  LoadResult loaded_;
};

}  // namespace sonavel::cli
