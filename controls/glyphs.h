#pragma once

#include <cstdint>
#include <vector>

namespace sonavel {

// One character of the label font: `advance` columns by the font's height,
// 1 where the character is inked.
struct Glyph {
  int advance = 0;
  std::vector<uint8_t> ink;  // row by row
};

// The glyphs that label texts are drawn with. Implementations build every
// glyph once, so that drawing text allocates nothing and every text pixel is
// exactly the font colour (no anti-aliasing).
class GlyphSet {
 public:
  virtual ~GlyphSet() = default;
  virtual int Height() const = 0;
  // The glyph of a printable ASCII character; others draw as a blank.
  virtual const Glyph& Get(char c) const = 0;
};

// A plain font for tests: every character is a box outline of 5 x 7 pixels
// in a cell 6 wide and 9 high, a blank is empty.
class BoxFont : public GlyphSet {
 public:
  BoxFont();
  int Height() const override { return 9; }
  const Glyph& Get(char c) const override { return c == ' ' ? blank_ : box_; }

 private:
  Glyph box_;
  Glyph blank_;
};

}  // namespace sonavel
