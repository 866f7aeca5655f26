#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "controls/offscreen_bitmap.h"

namespace sonavel {

// The picture, `pixels` row by row from the top as 0x00BBGGRR, as the bytes
// of an 8-bit RGB PNG image, in `png`; false when zlib fails or the picture
// is empty or smaller than its size says (then `png` holds nothing).
bool WritePng(std::span<const uint32_t> pixels, int width, int height, std::vector<uint8_t>& png);
bool WritePng(const OffscreenBitmap& bitmap, std::vector<uint8_t>& png);

}  // namespace sonavel
