/*
 * Decodes an 8-bit, non-interlaced PNG into packed pixels, checking strictly so that a malformed
 * image gives an empty result. The chunk walk verifies lengths and checksums, takes the size and
 * channels from the header and gathers the compressed data; only then are the rows inflated,
 * unfiltered in place and packed. The text and file overloads both end in the span one.
 */
#include "support/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace sonavel::test {
namespace {

// The bytes are widened before shifting, so a top byte of 0x80 or more cannot run into an int's
// sign bit.
uint32_t BigEndian32(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// The channels of a colour type of 8 bits each: grey 0, RGB 2, grey and alpha 4, RGBA 6.
int ChannelsOf(uint8_t colour_type) {
  switch (colour_type) {
    case 0:
      return 1;
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 0;
  }
}

// Picks the neighbour nearest to left + up - up_left, ties going to left, then up. For 10, 20 and
// 15 the estimate is 15, so up_left wins with distance 0.
uint8_t Paeth(int left, int up, int up_left) {
  const int p = left + up - up_left;
  const int to_left = std::abs(p - left), to_up = std::abs(p - up),
            to_up_left = std::abs(p - up_left);
  if (to_left <= to_up && to_left <= to_up_left) return static_cast<uint8_t>(left);
  if (to_up <= to_up_left) return static_cast<uint8_t>(up);
  return static_cast<uint8_t>(up_left);
}

// Undoes each row's filter in place; false for an unknown filter.
bool Unfilter(std::vector<uint8_t>& rows, size_t row_bytes, int height, int pixel_bytes) {
  // Each row is preceded by its filter byte, which row[-1] reads below.
  const size_t stride = row_bytes + 1;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows.data() + y * stride + 1;
    const uint8_t* above = y > 0 ? rows.data() + (y - 1) * stride + 1 : nullptr;
    const uint8_t filter = row[-1];
    for (size_t i = 0; i < row_bytes; ++i) {
      // Bytes to the left and above are already restored, because rows run downwards and bytes
      // rightwards; filters refer to restored values. Outside the image a neighbour counts as 0,
      // as for the first three bytes of an RGB row.
      const int left = i >= static_cast<size_t>(pixel_bytes) ? row[i - pixel_bytes] : 0;
      const int up = above != nullptr ? above[i] : 0;
      const int up_left =
          above != nullptr && i >= static_cast<size_t>(pixel_bytes) ? above[i - pixel_bytes] : 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          row[i] = static_cast<uint8_t>(row[i] + left);
          break;
        case 2:
          row[i] = static_cast<uint8_t>(row[i] + up);
          break;
        case 3:
          // The sum is taken as int, so 200 and 100 average to 150 instead of wrapping at 256.
          row[i] = static_cast<uint8_t>(row[i] + (left + up) / 2);
          break;
        case 4:
          row[i] = static_cast<uint8_t>(row[i] + Paeth(left, up, up_left));
          break;
        default:
          return false;
      }
    }
  }
  return true;
}

}  // namespace

std::optional<PngImage> ReadPng(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return {};
  PngImage image;
  int channels = 0;
  std::vector<uint8_t> packed;
  bool header = false, end = false;
  for (size_t at = 8; !end;) {
    // Length, type and checksum take 12 bytes even in an empty chunk. The position never passes
    // the end, so the unsigned subtraction cannot wrap.
    if (bytes.size() - at < 12) return {};
    const uint32_t length = BigEndian32(&bytes[at]);
    if (length > bytes.size() - at - 12) return {};
    const uint8_t* type = &bytes[at + 4];
    const uint8_t* data = type + 4;
    // The checksum covers the four type bytes and the data, but not the length field.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, 4 + length);
    if (crc != BigEndian32(data + length)) return {};
    const std::string name(type, type + 4);
    if (!header && name != "IHDR") return {};
    if (name == "IHDR") {
      if (header || length != 13) return {};
      header = true;
      const uint32_t width = BigEndian32(data), height = BigEndian32(data + 4);
      channels = ChannelsOf(data[9]);
      // 8 bits, deflate, the one filter method, no interlace.
      if (width == 0 || height == 0 || width > 1u << 15 || height > 1u << 15 || data[8] != 8 ||
          channels == 0 || data[10] != 0 || data[11] != 0 || data[12] != 0)
        return {};
      image.width = static_cast<int>(width);
      image.height = static_cast<int>(height);
    } else if (name == "IDAT") {
      // One compressed stream may be split across several chunks, so the pieces are joined before
      // inflating.
      packed.insert(packed.end(), data, data + length);
    } else if (name == "IEND") {
      end = true;
      if (at + 12 + length != bytes.size()) return {};  // nothing after the end
    } else if ((type[0] & 0x20) == 0) {
      return {};  // a critical chunk this reader does not know
    }
    // Chunks whose type begins with a lower-case letter, such as tEXt, are optional and get
    // skipped here once their checksum has passed.
    at += 12 + length;
  }
  const size_t row_bytes = static_cast<size_t>(image.width) * channels;
  // One byte more than the rows need: a stream that fills it is too long.
  std::vector<uint8_t> rows((row_bytes + 1) * image.height + 1);
  // A 2 x 2 RGB image has 15 bytes of room here and must inflate to exactly 14.
  uLongf size = static_cast<uLongf>(rows.size());
  if (uncompress(rows.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      size != rows.size() - 1)
    return {};
  if (!Unfilter(rows, row_bytes, image.height, channels)) return {};
  image.pixels.reserve(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = rows.data() + y * (row_bytes + 1) + 1;
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * channels;
      // With grey and alpha, p[1] is the alpha, so grey is repeated from p[0]. Alpha is dropped in
      // both formats that carry it.
      const bool grey = channels < 3;
      const uint32_t r = p[0], g = grey ? p[0] : p[1], b = grey ? p[0] : p[2];
      // Red sits in the lowest byte: pure red becomes 0x0000FF and pure blue 0xFF0000.
      image.pixels.push_back(b << 16 | g << 8 | r);
    }
  }
  return image;
}

std::optional<PngImage> ReadPng(std::string_view bytes) {
  return ReadPng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<PngImage> ReadPngFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // An empty file yields no bytes and is turned down by the signature check, with the same empty
  // result as a file that does not open.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return ReadPng(std::span<const uint8_t>(bytes));
}

}  // namespace sonavel::test
