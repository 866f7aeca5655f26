#pragma once

#include "controls/ranged_control.h"

namespace sonavel {

// An integer field over Min..Max that is only stepped, never typed into.
class SpinEdit : public RangedControl {
 public:
  int Value() const { return Current(); }
  void SetValue(int value) { SetCurrent(value); }
};

}  // namespace sonavel
