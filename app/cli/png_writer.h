#pragma once

#include <cstdint>
#include <vector>

#include "controls/offscreen_bitmap.h"

namespace sonavel::cli {

// The bitmap as the bytes of an 8-bit RGB PNG image, in `png`; false when zlib
// fails (then `png` holds nothing).
bool WritePng(const OffscreenBitmap& bitmap, std::vector<uint8_t>& png);

}  // namespace sonavel::cli
