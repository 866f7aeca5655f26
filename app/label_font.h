#pragma once

#include <array>

#include "controls/glyphs.h"

namespace sonavel {

// One character of the baked label font: its advance and its ink, row by row,
// as a string of '0' and '1'.
struct BakedGlyph {
  int advance;
  const char* ink;
};

// Made at build time from the window's font (tools/bake_label_font.cpp).
extern const int kLabelFontHeight;
extern const BakedGlyph kLabelGlyphs[95];

// The drawing's label font: the window's font as Qt rasterises it without
// anti-aliasing, baked in at build time, so that the window and the command
// line draw labels with the same pixels.
class LabelFont : public GlyphSet {
 public:
  LabelFont();
  int Height() const override { return kLabelFontHeight; }
  const Glyph& Get(char c) const override;

 private:
  std::array<Glyph, 95> glyphs_;
};

}  // namespace sonavel
