#include "controls/offscreen_bitmap.h"

#include <algorithm>
#include <cstdlib>

#include "state/prefault.h"

namespace sonavel {

OffscreenBitmap::OffscreenBitmap(const GlyphSet& font, int width, int height) : font_(font) {
  SetSize(width, height);
}

void OffscreenBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  // Like a resized picture: what fits keeps its place, new parts are white.
  const size_t pixels = static_cast<size_t>(width) * height;
  std::vector<uint32_t> resized;
  resized.reserve(pixels);
  PrefaultForWriting(resized.data(), pixels * sizeof(uint32_t));
  resized.assign(pixels, kWhite);
  for (int y = 0; y < std::min(height, height_); ++y)
    std::copy_n(pixels_.begin() + static_cast<size_t>(y) * width_, std::min(width, width_),
                resized.begin() + static_cast<size_t>(y) * width);
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
}

uint32_t OffscreenBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void OffscreenBitmap::SetPixel(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = colour & 0xFFFFFF;
}

void OffscreenBitmap::Plot(int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint32_t& pixel = pixels_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)];
  pixel = pen_mode_ == PenMode::Copy ? pen_colour_ & 0xFFFFFF : pixel & pen_colour_;
}

void OffscreenBitmap::MoveTo(int x, int y) {
  pen_x_ = x;
  pen_y_ = y;
}

void OffscreenBitmap::LineTo(int x, int y) {
  // In 64 bits: the ends may lie anywhere, far outside the bitmap.
  int64_t x0 = pen_x_, y0 = pen_y_;
  const int64_t x1 = x, y1 = y;
  pen_x_ = x;
  pen_y_ = y;
  // A line whose bounding box misses the bitmap draws nothing.
  if (std::max(x0, x1) < 0 || std::min(x0, x1) >= width_ || std::max(y0, y1) < 0 ||
      std::min(y0, y1) >= height_)
    return;
  // A row, as the spectrogram draws it bin by bin: the same pixels as the
  // general case below, without its stepping.
  if (y0 == y1) {
    const int64_t first = x0 < x1 ? x0 : x1 + 1;  // the end pixel is left out
    const int64_t last = x0 < x1 ? x1 - 1 : x0;
    const int64_t from = std::max<int64_t>(first, 0), to = std::min<int64_t>(last, width_ - 1);
    uint32_t* row = pixels_.data() + static_cast<size_t>(y0) * width_;
    const uint32_t colour = pen_colour_ & 0xFFFFFF;
    for (int64_t px = from; px <= to; ++px)
      row[px] = pen_mode_ == PenMode::Copy ? colour : row[px] & pen_colour_;
    return;
  }
  // Bresenham along the major axis; a tie does not step the minor axis yet.
  const int64_t dx = std::llabs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int64_t dy = std::llabs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  const bool x_major = dx >= dy;
  const int64_t major = x_major ? dx : dy;
  const int64_t minor = x_major ? dy : dx;
  int64_t decision = 2 * minor - major;
  for (int64_t step = 0; step < major; ++step) {
    Plot(x0, y0);
    if (decision > 0) {
      if (x_major)
        y0 += sy;
      else
        x0 += sx;
      decision -= 2 * major;
    }
    decision += 2 * minor;
    if (x_major)
      x0 += sx;
    else
      y0 += sy;
  }
}

void OffscreenBitmap::FillWhite() { std::fill(pixels_.begin(), pixels_.end(), kWhite); }

int OffscreenBitmap::TextWidth(std::string_view text) const {
  int width = 0;
  for (char c : text) width += font_.Get(c).advance;
  return width;
}

int OffscreenBitmap::TextHeight() const { return font_.Height(); }

void OffscreenBitmap::TextOut(int x, int y, std::string_view text) {
  // Rows and columns in 64 bits: a label may be asked for anywhere.
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + font_.Height(), height_);
  const int64_t right = std::min<int64_t>(int64_t{x} + TextWidth(text), width_);
  for (int64_t row = top; row < bottom; ++row) {
    int64_t left = x;
    for (char c : text) {
      const Glyph& glyph = font_.Get(c);
      const uint8_t* ink = glyph.ink.data() + (row - y) * glyph.advance;
      for (int gx = 0; gx < glyph.advance; ++gx) {
        const int64_t column = left + gx;
        if (column < 0 || column >= right) continue;
        pixels_[static_cast<size_t>(row * width_ + column)] = ink[gx] != 0 ? font_colour_ : kWhite;
      }
      left += glyph.advance;
    }
  }
}

}  // namespace sonavel
