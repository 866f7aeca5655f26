/*
 * Unpacks the baked strings of '0' and '1' into numeric pixels once, at construction, and
 * afterwards looks glyphs up by character.
 */
#include "app/label_font.h"

#include <cstring>

namespace sonavel {

LabelFont::LabelFont() {
  for (size_t i = 0; i < glyphs_.size(); ++i) {
    glyphs_[i].advance = kLabelGlyphs[i].advance;
    const size_t pixels = std::strlen(kLabelGlyphs[i].ink);
    glyphs_[i].ink.resize(pixels);
    for (size_t p = 0; p < pixels; ++p) glyphs_[i].ink[p] = kLabelGlyphs[i].ink[p] == '1' ? 1 : 0;
  }
}

const Glyph& LabelFont::Get(char c) const {
  // The glyphs start at the space, so 'A' (65) has index 33. A character outside the 95 glyphs
  // gets the space; the unsigned cast keeps bytes above 127 from turning negative.
  const int index = static_cast<unsigned char>(c) - ' ';
  return glyphs_[index >= 0 && index < static_cast<int>(glyphs_.size()) ? index : 0];
}

}  // namespace sonavel
