#pragma once

#include <string>

#include "controls/offscreen_bitmap.h"

namespace sonavel::cli {

// Writes the bitmap as an 8-bit RGB PNG file; false when it cannot be written.
bool WritePng(const OffscreenBitmap& bitmap, const std::string& path);

}  // namespace sonavel::cli
