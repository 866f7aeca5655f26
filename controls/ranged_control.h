#pragma once

#include <functional>

#include "controls/control.h"

namespace sonavel {

// An integer value held inside Min..Max. Setting it from code runs OnChange
// exactly as the user's change does, and only when the value really changes;
// a new range moves a value that falls outside it.
class RangedControl : public Control {
 public:
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);

  std::function<void()> OnChange;

 protected:
  int Current() const { return current_; }
  void SetCurrent(int value);  // clamped to Min..Max

 private:
  int min_ = 0;
  int max_ = 100;
  int current_ = 0;
};

}  // namespace sonavel
