#pragma once

namespace sonavel {

// Whole notches of a wheel, also from wheels and touchpads that turn in parts
// of one: what is short of a notch is kept for the next turn.
class WheelNotches {
 public:
  // The notches a turn of `delta` (Qt's angle delta) completes; > 0 forward.
  int Take(int delta) {
    if (delta == 0) return 0;
    if ((delta > 0) != (rest_ > 0)) rest_ = 0;  // turned back: start anew
    rest_ += delta;
    const int steps = rest_ / kNotch;
    rest_ -= steps * kNotch;
    return steps;
  }
  void Forget() { rest_ = 0; }

 private:
  static constexpr int kNotch = 120;  // Qt's angle delta of one notch
  int rest_ = 0;                      // the turn short of a whole notch
};

}  // namespace sonavel
