#pragma once

#include "controls/ranged_control.h"

namespace sonavel {

// An integer field over Min..Max, stepped or typed into; a typed value
// reaches the model once confirmed, and never outside the range.
class SpinEdit : public RangedControl {
 public:
  int Value() const { return Current(); }
  void SetValue(int value) { SetCurrent(value); }
};

}  // namespace sonavel
