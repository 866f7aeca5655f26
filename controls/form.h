#pragma once

#include "controls/control.h"

namespace sonavel {

// The main window itself: caption, outer place and size on the screen, and the
// smallest outer size the user may give it (0 x 0: none).
class Form : public Control {
 public:
  int MinWidth() const { return min_width_; }
  int MinHeight() const { return min_height_; }
  void SetMinSize(int width, int height) {
    min_width_ = width;
    min_height_ = height;
    NotifyView();
  }

 private:
  int min_width_ = 0;
  int min_height_ = 0;
};

}  // namespace sonavel
