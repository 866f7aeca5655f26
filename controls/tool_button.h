#pragma once

#include <functional>

#include "controls/control.h"

namespace sonavel {

// A button of the tool bar. A disabled button ignores the user's click.
class ToolButton : public Control {
 public:
  void Click() {
    if (Enabled() && OnClick) OnClick();
  }

  std::function<void()> OnClick;
};

// A tool button that stays down, showing that what it switches on is on.
// The click's handler decides whether it goes down or up.
class ToggleButton : public ToolButton {
 public:
  bool Down() const { return down_; }
  void SetDown(bool down) { SetAndNotify(down_, down); }

 private:
  bool down_ = false;
};

// A box that frames other controls under a caption.
class GroupBox : public Control {};

}  // namespace sonavel
