#pragma once

#include <functional>

#include "controls/ranged_control.h"

namespace sonavel {

// An integer field over Min..Max, stepped or typed into; a typed value
// reaches the model once confirmed, whole, and never outside the range.
class SpinEdit : public RangedControl {
 public:
  int Value() const { return Current(); }
  void SetValue(int value) { SetCurrent(value); }

  // A whole number the user typed and confirmed, which may lie outside the
  // range: OnTyped decides (and says why it refuses one); without it, only a
  // value within the range is taken.
  void Type(int value) {
    if (!Enabled()) return;
    if (OnTyped)
      OnTyped(value);
    else if (value >= Min() && value <= Max())
      SetValue(value);
  }
  std::function<void(int)> OnTyped;
};

}  // namespace sonavel
