#pragma once

#include <QImage>
#include <cstdint>
#include <span>

namespace sonavel {

// The canvas's pixels (0x00BBGGRR, row by row from the top) as a Qt image.
QImage PictureImage(std::span<const uint32_t> pixels, int width, int height);

}  // namespace sonavel
