#pragma once

#include <functional>

#include "controls/control.h"

namespace sonavel {

// A horizontal track bar over Min..Max. Moving it from code runs OnChange
// exactly as the user's move does, and only when the position really changes.
class TrackBar : public Control {
 public:
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  int LineSize() const { return line_size_; }
  int PageSize() const { return page_size_; }

  // Keeps the position inside the new range (which may move it).
  void SetRange(int min, int max);
  // Clamped to Min..Max.
  void SetPosition(int position);
  void SetSteps(int line_size, int page_size);

  std::function<void()> OnChange;

 private:
  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
  int line_size_ = 1;
  int page_size_ = 2;
};

}  // namespace sonavel
