#pragma once

#include <cstdint>
#include <vector>

#include "controls/control.h"
#include "controls/offscreen_bitmap.h"
#include "controls/picture_axis.h"

namespace sonavel {

// The visible image that shows the drawing. Its hint shows as a tool tip only
// while ShowHint is on.
class Image : public Control {
 public:
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool show) { SetAndNotify(show_hint_, show); }

  // Copies the bitmap into the picture and repaints at once. A bitmap of the
  // picture's size is copied without allocating.
  void Show(const OffscreenBitmap& bitmap);
  const std::vector<uint32_t>& Picture() const { return picture_; }
  int PictureWidth() const { return picture_width_; }
  int PictureHeight() const { return picture_height_; }
  int ShowCount() const { return show_count_; }

  // The harmonic comb the view draws faintly over the picture; empty: none.
  const std::vector<CombMark>& Comb() const { return comb_; }
  void SetComb(std::vector<CombMark> comb) { SetAndNotify(comb_, std::move(comb)); }

 private:
  bool show_hint_ = false;
  std::vector<uint32_t> picture_;
  int picture_width_ = 0;
  int picture_height_ = 0;
  int show_count_ = 0;
  std::vector<CombMark> comb_;
};

}  // namespace sonavel
