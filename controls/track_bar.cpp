/*
 * Clamps the position to the range and runs OnChange when it moves, whether set directly or moved
 * by a new range.
 */
#include "controls/track_bar.h"

#include <algorithm>

namespace sonavel {

void TrackBar::SetRange(int min, int max) {
  min_ = min;
  // std::clamp needs ordered bounds, so 5..2 becomes 5..5.
  max_ = std::max(min, max);
  NotifyView();
  SetPosition(position_);
}

void TrackBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  NotifyView();
  if (OnChange) OnChange();
}

void TrackBar::SetSteps(int line_size, int page_size) {
  line_size_ = line_size;
  page_size_ = page_size;
  NotifyView();
}

}  // namespace sonavel
