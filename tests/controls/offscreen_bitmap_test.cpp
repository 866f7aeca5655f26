/*
 * Draws on small bitmaps and compares the pixels with sets or formulas worked out by hand. Lines
 * run from the current position, set by MoveTo or the previous LineTo, and the pen's colour and
 * mode decide what they leave behind. Text takes its own colour and the cell sizes of BoxFont.
 * Much of the checking is at the edges, where drawing must be cut off without disturbing the
 * position or the other pixels.
 */
#include "controls/offscreen_bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

namespace sonavel {
namespace {

using Points = std::set<std::pair<int, int>>;

// The pixels of a small bitmap that are not white.
Points Inked(const OffscreenBitmap& bitmap) {
  // A set holds each place once, so neither the drawing order nor a pixel drawn twice shows in the
  // comparison. It relies on a new bitmap being white.
  Points inked;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) != kWhite) inked.insert({x, y});
  return inked;
}

TEST(OffscreenBitmapTest, LinesLeaveOutTheirEndPixelInEveryDirection) {
  BoxFont font;
  struct Case {
    int x0, y0, x1, y1;
    Points pixels;
  };
  // The slanted cases fix the rounding: from 0,0 to 4,2 the line is at height 0.5 in column 1 and
  // 1.5 in column 3, and both halves stay on the row nearer the start.
  const Case cases[] = {
      {1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}}},
      {4, 1, 1, 1, {{4, 1}, {3, 1}, {2, 1}}},
      {2, 5, 2, 2, {{2, 5}, {2, 4}, {2, 3}}},  // upward, as the markers are drawn
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {1, 0, 0, 3, {{1, 0}, {1, 1}, {0, 2}}},
      {2, 2, 2, 2, {}},  // a line to its own start draws nothing
  };
  for (const Case& c : cases) {
    OffscreenBitmap bitmap(font, 8, 8);
    bitmap.MoveTo(c.x0, c.y0);
    bitmap.LineTo(c.x1, c.y1);
    EXPECT_EQ(Inked(bitmap), c.pixels) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

TEST(OffscreenBitmapTest, ClipsAtTheEdgesAndKeepsTheCurrentPosition) {
  BoxFont font;
  OffscreenBitmap bitmap(font, 6, 4);
  bitmap.MoveTo(-3, 2);
  bitmap.LineTo(3, 2);  // starts outside
  // The line before stopped short of 3,2 but left the position there, so this one inks 3,2 itself,
  // then 3,1 and 3,0, and the rest is above the bitmap.
  bitmap.LineTo(3, -100000);
  bitmap.MoveTo(INT_MIN, INT_MIN);
  bitmap.LineTo(INT_MAX, INT_MIN);  // far outside: nothing, quickly
  EXPECT_EQ(Inked(bitmap), (Points{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {3, 0}}));
  bitmap.SetPixel(6, 0, kBlack);
  bitmap.SetPixel(-1, 0, kBlack);
  EXPECT_EQ(bitmap.Pixel(6, 0), kWhite);
  // Still the six pixels of the lines: a write past the right edge must not land in the next row.
  EXPECT_EQ(Inked(bitmap).size(), 6u);
}

TEST(OffscreenBitmapTest, RowsClipAtBothEdgesInBothDirections) {
  BoxFont font;
  struct Case {
    int x0, x1;
    Points pixels;
  };
  // Clipping must not change which end is left out: from 0 to -9 the start pixel is drawn, while
  // from -9 to 0 the only column inside is the end, so nothing is.
  const Case cases[] = {
      {8, -5, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},  // across, leftward
      {-5, 8, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {4, 9, {{4, 1}, {5, 1}}},
      {9, 4, {{5, 1}}},  // the end pixel 4 is left out
      {-9, 0, {}},
      {0, -9, {{0, 1}}},
  };
  for (const Case& c : cases) {
    OffscreenBitmap bitmap(font, 6, 3);
    bitmap.MoveTo(c.x0, 1);
    bitmap.LineTo(c.x1, 1);
    EXPECT_EQ(Inked(bitmap), c.pixels) << c.x0 << " -> " << c.x1;
  }
}

TEST(OffscreenBitmapTest, MaskModeAndsThePenIntoThePixel) {
  BoxFont font;
  OffscreenBitmap bitmap(font, 4, 1);
  bitmap.SetPixel(1, 0, 0x00007F);  // a left-channel line
  bitmap.SetPixel(2, 0, 0x0000FF);
  bitmap.SetPenMode(PenMode::Mask);
  bitmap.SetPenColor(0x00FF00);  // a right-channel line over all of them
  bitmap.MoveTo(0, 0);
  bitmap.LineTo(4, 0);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x00FF00u);  // over white: the green
  EXPECT_EQ(bitmap.Pixel(1, 0), 0x000000u);  // over red: black
  EXPECT_EQ(bitmap.Pixel(2, 0), 0x000000u);
  bitmap.SetPenColor(0xFFFFFF);
  bitmap.MoveTo(3, 0);
  bitmap.LineTo(4, 0);
  EXPECT_EQ(bitmap.Pixel(3, 0), 0x00FF00u);  // white leaves what is there
  // Copy has to replace the green left at 0,0; still masked, 0x00FF00 and 0x123456 would give
  // 0x003400.
  bitmap.SetPenMode(PenMode::Copy);
  bitmap.SetPenColor(0x123456);
  bitmap.MoveTo(0, 0);
  bitmap.LineTo(1, 0);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x123456u);
}

TEST(OffscreenBitmapTest, WritesTextInTheFontColourOnAnOpaqueWhiteBox) {
  BoxFont font;
  OffscreenBitmap bitmap(font, 20, 12);
  bitmap.SetPenColor(kBlack);
  for (int y = 0; y < 12; ++y) {  // a black background to see the box on
    bitmap.MoveTo(0, y);
    bitmap.LineTo(20, y);
  }
  bitmap.SetFontColor(kRed);
  bitmap.TextOut(3, 2, "0 H");
  EXPECT_EQ(bitmap.TextWidth("0 H"), 18);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      // Three cells of 6 pixels from x 3 reach to 20, one past the last column, so the box is also
      // clipped at the right.
      const bool in_box = x >= 3 && x < 21 && y >= 2 && y < 11;
      const int gx = (x - 3) % 6, gy = y - 2;
      // The zero is a hollow outline 5 wide and 7 high inside a cell of 6 by 9. The space, cell 1,
      // has no outline but still paints its white box.
      const bool in_glyph = in_box && (x - 3) / 6 != 1 && gx < 5 && gy >= 1 && gy <= 7 &&
                            (gy == 1 || gy == 7 || gx == 0 || gx == 4);
      const uint32_t expected = !in_box ? kBlack : in_glyph ? kRed : kWhite;
      ASSERT_EQ(bitmap.Pixel(x, y), expected) << x << "," << y;
    }
  }
  // The first cell covers x -4 to 1, so column 0 is its right stroke and column 1 the gap. Row 10
  // is the blank line above the glyph and row 11 its top stroke.
  bitmap.TextOut(-4, 10, "00");  // clipped on two sides: the first glyph's right edge shows
  EXPECT_EQ(bitmap.Pixel(0, 10), kWhite);
  EXPECT_EQ(bitmap.Pixel(0, 11), kRed);
  EXPECT_EQ(bitmap.Pixel(1, 11), kWhite);
  bitmap.TextOut(INT_MAX - 2, INT_MAX - 2, "0");  // nothing, and no overflow
}

TEST(OffscreenBitmapTest, FillsWithWhiteAndKeepsWhatFitsWhenResized) {
  BoxFont font;
  OffscreenBitmap bitmap(font, 3, 3);
  bitmap.SetPixel(1, 1, kBlack);
  bitmap.FillWhite();
  EXPECT_TRUE(Inked(bitmap).empty());
  bitmap.SetPixel(0, 0, kBlack);
  bitmap.SetPixel(2, 2, kBlack);
  // Pixels must keep their x and y, not their place in memory: 2,2 is the ninth pixel of a 3 by 3
  // bitmap, which read in rows of 5 would turn up at 3,1.
  bitmap.SetSize(5, 2);
  EXPECT_EQ(bitmap.Width(), 5);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(Inked(bitmap), (Points{{0, 0}}));
}

}  // namespace
}  // namespace sonavel
