/*
 * Converts the canvas's pixels to an opaque Qt image, or to a null image when the size does not
 * fit them.
 */
#include "app/qt/qt_picture.h"

namespace sonavel {

QImage PictureImage(std::span<const uint32_t> pixels, int width, int height) {
  // Dividing avoids an overflowing product: 10 pixels at width 4 allow 2 rows.
  if (width <= 0 || height <= 0 ||
      pixels.size() / static_cast<size_t>(width) < static_cast<size_t>(height))
    return {};
  // The canvas holds 0x00BBGGRR; the screen wants 0xAARRGGBB.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const uint32_t c = pixels[static_cast<size_t>(y) * width + x];
      // Red and blue change places: 0x00102030 becomes 0xFF302010.
      line[x] = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
  }
  return image;
}

}  // namespace sonavel
