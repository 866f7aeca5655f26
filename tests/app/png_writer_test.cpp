// The PNG writer on the picture's pixels: chunks, size and the packed rows,
// unpacked here with zlib on their own.
#include "app/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace sonavel {
namespace {

uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// The rows of an 8-bit RGB PNG without filters, read chunk by chunk: each
// row's filter byte, then red, green, blue per pixel.
std::vector<uint8_t> Rows(const std::vector<uint8_t>& png, size_t row_bytes, size_t rows) {
  std::vector<uint8_t> packed;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = BigEndian32(png, at);
    const std::string type(png.begin() + static_cast<long>(at) + 4,
                           png.begin() + static_cast<long>(at) + 8);
    if (type == "IDAT")
      packed.insert(packed.end(), png.begin() + static_cast<long>(at) + 8,
                    png.begin() + static_cast<long>(at) + 8 + length);
    at += 12 + length;
  }
  std::vector<uint8_t> out(row_bytes * rows + 1);  // one more: nothing may be left over
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

TEST(PngWriterTest, ThePixelsComeOutAsRgbRowsInOrder) {
  // 3 x 2, as the canvas holds colours: 0x00BBGGRR.
  const std::vector<uint32_t> pixels = {
      0x0000FF, 0x00FF00, 0xFF0000,  // red, green, blue
      0xFFFFFF, 0x000000, 0x563412,  // white, black, 0x123456
  };
  std::vector<uint8_t> png;
  ASSERT_TRUE(WritePng(pixels, 3, 2, png));
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(BigEndian32(png, 16), 3u);
  EXPECT_EQ(BigEndian32(png, 20), 2u);
  EXPECT_EQ(png[24], 8);  // bits
  EXPECT_EQ(png[25], 2);  // RGB
  EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
  const std::vector<uint8_t> expected = {
      0, 0xFF, 0,    0,    0, 0xFF, 0, 0,    0,    0xFF,  // filter 0, then RGB RGB RGB
      0, 0xFF, 0xFF, 0xFF, 0, 0,    0, 0x12, 0x34, 0x56,
  };
  EXPECT_EQ(Rows(png, 10, 2), expected);
}

TEST(PngWriterTest, TheBitmapIsWrittenAsItsPixels) {
  const BoxFont font;
  OffscreenBitmap bitmap(font);
  bitmap.SetSize(4, 3);
  bitmap.FillWhite();
  bitmap.SetPixel(2, 1, 0x0000FF);
  std::vector<uint8_t> from_bitmap, from_pixels;
  ASSERT_TRUE(WritePng(bitmap, from_bitmap));
  std::vector<uint32_t> pixels(12, 0xFFFFFF);
  pixels[1 * 4 + 2] = 0x0000FF;
  ASSERT_TRUE(WritePng(pixels, 4, 3, from_pixels));
  EXPECT_EQ(from_bitmap, from_pixels);
}

TEST(PngWriterTest, NoImageFromNothingOrFromTooFewPixels) {
  struct Case {
    const char* name;
    size_t pixels;
    int width, height;
  };
  const Case cases[] = {
      {"no width", 4, 0, 4},
      {"no height", 4, 4, 0},
      {"negative", 4, -2, -2},
      {"too few", 5, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> png = {1, 2, 3};
    EXPECT_FALSE(WritePng(std::vector<uint32_t>(c.pixels, 0), c.width, c.height, png));
    EXPECT_TRUE(png.empty());
  }
}

}  // namespace
}  // namespace sonavel
