#pragma once

#include <functional>

#include "controls/control.h"

namespace sonavel {

// An integer field that is only stepped, never typed into. Setting its value
// from code runs OnChange exactly as the user's step does, and only when the
// value really changes.
class SpinEdit : public Control {
 public:
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Value() const { return value_; }
  void SetRange(int min, int max);
  // Clamped to Min..Max.
  void SetValue(int value);

  std::function<void()> OnChange;

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
};

}  // namespace sonavel
