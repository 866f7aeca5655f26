#pragma once

#include <functional>
#include <optional>

#include "controls/timer.h"

namespace sonavel::test {

// Drives a Timer model as a real timer would, on a clock that moves only when
// a test advances it. Every tick runs through `run_tick`, as the window's
// event loop runs it.
class ManualClock {
 public:
  ManualClock(Timer& timer, std::function<void(const std::function<void()>&)> run_tick)
      : timer_(timer), run_tick_(std::move(run_tick)) {
    timer_.BindView([this] { Restart(); });
    Restart();
  }

  int Now() const { return now_; }

  // Moves the clock on by `milliseconds`, ticking the timer on the way.
  void Advance(int milliseconds) {
    const int end = now_ + milliseconds;
    while (deadline_ && *deadline_ <= end) {
      now_ = *deadline_;
      deadline_ = now_ + timer_.Interval();
      run_tick_([this] { timer_.Tick(); });
    }
    now_ = end;
  }

 private:
  void Restart() {
    if (timer_.Running())
      deadline_ = now_ + timer_.Interval();
    else
      deadline_.reset();
  }

  Timer& timer_;
  std::function<void(const std::function<void()>&)> run_tick_;
  int now_ = 0;
  std::optional<int> deadline_;
};

}  // namespace sonavel::test
