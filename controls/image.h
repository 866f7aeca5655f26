#pragma once

#include "controls/control.h"

namespace sonavel {

// The visible image that shows the drawing. Its hint shows as a tool tip only
// while ShowHint is on.
class Image : public Control {
 public:
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool show) { SetAndNotify(show_hint_, show); }

 private:
  bool show_hint_ = false;
};

}  // namespace sonavel
