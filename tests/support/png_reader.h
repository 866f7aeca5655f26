#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sonavel::test {

// A PNG image read back: its size and its pixels row by row from the top, as
// the canvas holds colours (0x00BBGGRR).
struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a PNG as any viewer must: the signature, every chunk's checksum, the
// header first and the end chunk last, the rows unpacked with zlib and each
// row's filter undone. Takes 8-bit grey, grey with alpha, RGB and RGBA
// without interlace (the alpha is dropped); nothing for anything else or a
// damaged file.
std::optional<PngImage> ReadPng(std::span<const uint8_t> bytes);
std::optional<PngImage> ReadPng(std::string_view bytes);
std::optional<PngImage> ReadPngFile(const std::filesystem::path& path);

}  // namespace sonavel::test
