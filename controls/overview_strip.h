#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "controls/control.h"

namespace sonavel {

// The overview of a recording longer than the store: its level over time
// across the strip's width, with the part in the store marked. The pointer
// pressed or dragged on the strip asks, through OnMove, for the part to be
// centred on the frame under it. Hidden until a recording needs it.
class OverviewStrip : public Control {
 public:
  OverviewStrip() { SetVisible(false); }

  // The level of the recording over time (entries of equal length, full
  // scale 1) and its length in frames.
  void SetRecording(std::vector<float> levels, int64_t frames);
  const std::vector<float>& Levels() const { return levels_; }
  int64_t RecordingFrames() const { return frames_; }

  // The part in the store: its first frame and its length.
  void SetPart(int64_t start, int64_t frames);
  int64_t PartStart() const { return part_start_; }
  int64_t PartFrames() const { return part_frames_; }

  // The pixel column of the strip that a frame falls in, and the frame at
  // the middle of a column (columns outside the strip count as its ends).
  int XOfFrame(int64_t frame) const;
  int64_t FrameAtX(int x) const;

  // The user's pointer: pressed at column x, or dragged to it with the
  // button held.
  void Press(int x) { Move(x, true); }
  void Drag(int x) { Move(x, false); }

  // Gets the frame to centre the part on, and whether the move is settled (a
  // press) or one step of a drag, which more steps follow.
  std::function<void(int64_t centre, bool settled)> OnMove;

 private:
  void Move(int x, bool settled) {
    if (OnMove && frames_ > 0 && Width() > 0) OnMove(FrameAtX(x), settled);
  }

  std::vector<float> levels_;
  int64_t frames_ = 0;
  int64_t part_start_ = 0;
  int64_t part_frames_ = 0;
};

// The quietest level a bar shows above nothing, in dB of full scale.
inline constexpr double kOverviewFloorDb = -60.0;

// The heights (0 to 1) of `columns` bars over the levels: each the loudest
// level under its column, on a dB scale from kOverviewFloorDb to full scale.
std::vector<float> OverviewBars(const std::vector<float>& levels, int columns);

}  // namespace sonavel
