#pragma once

#include <functional>

#include "controls/control.h"

namespace sonavel {

// A text label: its caption is all it has beyond the common state.
class Label : public Control {};

// A label whose text the user can select and copy, for results worth keeping;
// a text longer than the label scrolls rather than being cut.
class CopyableLabel : public Label {
 public:
  void DoubleClick() {
    if (Enabled() && OnDoubleClick) OnDoubleClick();
  }

  std::function<void()> OnDoubleClick;
};

}  // namespace sonavel
