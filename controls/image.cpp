/*
 * Copies the drawing, so later changes to the bitmap stay unseen until the next Show.
 */
#include "controls/image.h"

namespace sonavel {

void Image::Show(const OffscreenBitmap& bitmap) {
  picture_.assign(bitmap.Pixels().begin(), bitmap.Pixels().end());
  picture_width_ = bitmap.Width();
  picture_height_ = bitmap.Height();
  ++show_count_;
  Repaint();
}

}  // namespace sonavel
