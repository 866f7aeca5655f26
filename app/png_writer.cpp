#include "app/png_writer.h"

#include <zlib.h>

#include <vector>

namespace sonavel {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutU32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutU32(png, static_cast<uint32_t>(
                  crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

}  // namespace

bool WritePng(std::span<const uint32_t> pixels, int width, int height, std::vector<uint8_t>& png) {
  png.clear();
  if (width <= 0 || height <= 0) return false;  // PNG has no empty image
  if (pixels.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) return false;
  // Rows are packed one by one as they are made: filter type 0, then red,
  // green, blue per pixel (the bitmap holds 0x00BBGGRR). The fastest packing
  // level suits a drawing that is mostly white.
  z_stream stream{};
  // A small window and hash table: a drawing that is mostly white packs
  // nearly as well, and the packer touches a tenth of the memory.
  if (deflateInit2(&stream, 1, Z_DEFLATED, 11, 4, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  std::vector<uint8_t> row(1 + 3 * static_cast<size_t>(width));
  std::vector<uint8_t> packed(16 * 1024);
  std::vector<uint8_t> data;
  int status = Z_OK;
  bool failed = false;
  for (int y = 0; y < height && !failed; ++y) {
    uint8_t* out = row.data();
    *out++ = 0;
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = pixels[static_cast<size_t>(y) * width + x];
      *out++ = static_cast<uint8_t>(colour);
      *out++ = static_cast<uint8_t>(colour >> 8);
      *out++ = static_cast<uint8_t>(colour >> 16);
    }
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    // Until deflate has taken the whole row and, at the end, finished. Z_BUF_ERROR
    // only says that a call had nothing to do, which cannot be while finishing
    // with room to write.
    do {
      stream.next_out = packed.data();
      stream.avail_out = static_cast<uInt>(packed.size());
      status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR || (status == Z_BUF_ERROR && flush == Z_FINISH)) {
        failed = true;
        break;
      }
      data.insert(data.end(), packed.data(), packed.data() + (packed.size() - stream.avail_out));
    } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  }
  const bool finished = !failed && status == Z_STREAM_END;
  if (deflateEnd(&stream) != Z_OK || !finished) return false;
  // A chunk's length is a 31-bit number.
  if (data.size() > 0x7FFFFFFFu) return false;

  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(),
                {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
  png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", data);
  Chunk(png, "IEND", {});
  return true;
}

bool WritePng(const OffscreenBitmap& bitmap, std::vector<uint8_t>& png) {
  return WritePng(bitmap.Pixels(), bitmap.Width(), bitmap.Height(), png);
}

}  // namespace sonavel
