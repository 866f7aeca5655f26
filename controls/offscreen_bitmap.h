#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "controls/glyphs.h"

namespace sonavel {

// Colours are 0x00BBGGRR: red in the low byte.
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kGreen = 0x008000;
inline constexpr uint32_t kRed = 0x0000FF;

enum class PenMode {
  Copy,  // the pen colour replaces the pixel
  Mask,  // the pixel becomes the bitwise AND of its colour and the pen colour
};

// The drawing bitmap: 24-bit colours, a pen with colour and mode, lines that
// leave out their end pixel, text on an opaque white box. Everything outside
// the bitmap is clipped.
class OffscreenBitmap {
 public:
  explicit OffscreenBitmap(const GlyphSet& font, int width = 1, int height = 1);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size keeps the part of the picture that still fits; the rest is white.
  void SetSize(int width, int height);

  uint32_t Pixel(int x, int y) const;  // white outside the bitmap
  void SetPixel(int x, int y, uint32_t colour);
  std::span<const uint32_t> Pixels() const { return pixels_; }

  uint32_t PenColor() const { return pen_colour_; }
  void SetPenColor(uint32_t colour) { pen_colour_ = colour; }
  PenMode GetPenMode() const { return pen_mode_; }
  void SetPenMode(PenMode mode) { pen_mode_ = mode; }
  void SetFontColor(uint32_t colour) { font_colour_ = colour; }

  void MoveTo(int x, int y);
  // A Bresenham line from the current position up to, not including, (x, y),
  // which becomes the current position.
  void LineTo(int x, int y);
  void FillWhite();
  // `text` with its top-left corner at (x, y), in the font colour on a white box.
  void TextOut(int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight() const;

 private:
  void Plot(int64_t x, int64_t y);

  const GlyphSet& font_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  uint32_t pen_colour_ = kBlack;
  PenMode pen_mode_ = PenMode::Copy;
  uint32_t font_colour_ = kBlack;
  int pen_x_ = 0;
  int pen_y_ = 0;
};

}  // namespace sonavel
