/*
 * Draws the box outline once, leaving column 5 and rows 0 and 8 empty as spacing between
 * characters.
 */
#include "controls/glyphs.h"

namespace sonavel {

BoxFont::BoxFont() {
  box_.advance = 6;
  box_.ink.assign(6 * 9, 0);
  for (int y = 1; y <= 7; ++y) {
    for (int x = 0; x < 5; ++x) {
      bool edge = y == 1 || y == 7 || x == 0 || x == 4;
      box_.ink[y * 6 + x] = edge ? 1 : 0;
    }
  }
  blank_.advance = 6;
  blank_.ink.assign(6 * 9, 0);
}

}  // namespace sonavel
