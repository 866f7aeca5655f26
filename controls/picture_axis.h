#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/control.h"

namespace sonavel {

// One tick of a scale drawn beside the picture: where it falls, in pixels
// from the picture's left edge (frequency) or top edge (time), and its text,
// empty for a minor tick.
struct AxisTick {
  int at = 0;
  std::string text;
  bool operator==(const AxisTick&) const = default;
};

// A scale drawn around the picture, never on it: the frequencies under the 2D
// and 1D pictures, the frame times beside the 2D one. The window places it
// against the picture's edge; empty while the view has no such scale.
class PictureAxis : public Control {
 public:
  const std::vector<AxisTick>& Ticks() const { return ticks_; }
  void SetTicks(std::vector<AxisTick> ticks) { SetAndNotify(ticks_, std::move(ticks)); }

  void DoubleClick() {
    if (Enabled() && OnDoubleClick) OnDoubleClick();
  }
  std::function<void()> OnDoubleClick;

 private:
  std::vector<AxisTick> ticks_;
};

// The faint marks drawn over the picture while the user holds Shift: the
// columns of k·f (multiple) and f/k of the frequency under the pointer. They
// belong to the view, not to the picture: the bitmap never holds them.
struct CombMark {
  double x = 0;  // pixel column, from the picture's left edge
  int k = 1;     // 1 is the frequency itself
  bool multiple = true;
  // The row of its label ("×3", "/4") from the top, or -1 for a line without
  // one: close lines take turns in the rows, and one with no room in any goes bare.
  int label_row = 0;
  bool operator==(const CombMark&) const = default;
};

}  // namespace sonavel
