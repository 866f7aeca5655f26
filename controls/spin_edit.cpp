/*
 * Clamps the field's value to its range, so narrowing the range can itself change the value and
 * run OnChange.
 */
#include "controls/spin_edit.h"

#include <algorithm>

namespace sonavel {

void SpinEdit::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  NotifyView();
  SetValue(value_);
}

void SpinEdit::SetValue(int value) {
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  NotifyView();
  if (OnChange) OnChange();
}

}  // namespace sonavel
