#pragma once

#include <QFont>
#include <array>

#include "controls/glyphs.h"

namespace sonavel {

// The window's font: MS Sans Serif's place on Linux is taken by a sans serif
// of Arial's widths, so that the texts fit the places of the layout. The
// drawing's labels are written in it too.
QFont WindowFont();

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
