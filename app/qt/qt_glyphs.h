#pragma once

#include <QFont>
#include <array>

#include "controls/glyphs.h"

namespace sonavel {

// The label font of the drawing, rasterised once per printable ASCII
// character without anti-aliasing, so every text pixel is the font colour.
class QtGlyphSet : public GlyphSet {
 public:
  explicit QtGlyphSet(const QFont& font);
  int Height() const override { return height_; }
  const Glyph& Get(char c) const override;

 private:
  int height_ = 0;
  std::array<Glyph, 95> glyphs_;  // ' ' to '~'
};

}  // namespace sonavel
