#pragma once

#include <functional>

#include "controls/control.h"

namespace sonavel {

// A check box. Ticking or clearing it from code runs OnClick exactly as the
// user's click does, and only when the tick really changes.
class CheckBox : public Control {
 public:
  bool Checked() const { return checked_; }
  void SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    NotifyView();
    if (OnClick) OnClick();
  }

  std::function<void()> OnClick;

 private:
  bool checked_ = false;
};

}  // namespace sonavel
