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

// A box that frames other controls under a caption.
class GroupBox : public Control {};

}  // namespace sonavel
