#pragma once

#include "controls/ranged_control.h"

namespace sonavel {

// A horizontal track bar over Min..Max, moved by the user or from code.
class TrackBar : public RangedControl {
 public:
  int Position() const { return Current(); }
  void SetPosition(int position) { SetCurrent(position); }

  int LineSize() const { return line_size_; }
  int PageSize() const { return page_size_; }
  void SetSteps(int line_size, int page_size) {
    line_size_ = line_size;
    page_size_ = page_size;
    NotifyView();
  }

 private:
  int line_size_ = 1;
  int page_size_ = 2;
};

}  // namespace sonavel
