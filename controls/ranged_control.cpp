/*
 * Holds an integer inside a range and reports a real change first to the view, then to OnChange.
 */
#include "controls/ranged_control.h"

#include <algorithm>

namespace sonavel {

void RangedControl::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  NotifyView();
  // Clamps the old value again: 40 under a new range 0..30 becomes 30 and runs OnChange.
  SetCurrent(current_);
}

void RangedControl::SetCurrent(int value) {
  value = std::clamp(value, min_, max_);
  if (value == current_) return;
  current_ = value;
  NotifyView();
  if (OnChange) OnChange();
}

}  // namespace sonavel
