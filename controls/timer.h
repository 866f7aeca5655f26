#pragma once

#include <functional>

#include "controls/control.h"

namespace sonavel {

// A repeating timer. Its view (a real timer, or a test clock) starts a new
// countdown of Interval milliseconds whenever the timer is enabled or its
// interval changes while enabled, and calls Tick at the end of each one.
class Timer : public Control {
 public:
  Timer() { SetVisible(false); }

  bool Running() const { return running_; }
  void SetRunning(bool running) { SetAndNotify(running_, running); }
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds) { SetAndNotify(interval_, milliseconds); }

  void Tick() {
    if (running_ && OnTimer) OnTimer();
  }

  std::function<void()> OnTimer;

 private:
  bool running_ = false;
  int interval_ = 1000;
};

}  // namespace sonavel
