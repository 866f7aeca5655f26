#pragma once

#include "controls/control.h"

namespace sonavel {

// A horizontal progress gauge over 0..100; larger values show as full.
class Gauge : public Control {
 public:
  int Progress() const { return progress_; }
  void SetProgress(int progress) { SetAndNotify(progress_, progress); }

 private:
  int progress_ = 0;
};

}  // namespace sonavel
