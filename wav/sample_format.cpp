/*
 * Turns a fmt chunk's tag and bit count into a sample layout: RiffWalk::CheckedFormat first swaps
 * an extensible tag for the one in its GUID, then asks for the layout, and uses the tag's name
 * only to word a refusal.
 */
#include "wav/sample_format.h"

#include <algorithm>
#include <array>

namespace sonavel {

std::optional<uint16_t> ExtensibleTag(const uint8_t* extra, size_t size) {
  // The sub-format GUID: the format tag in its first two bytes, then this fixed tail.
  constexpr std::array<uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  // The size test must come first, as the comparison reads up to extra[23]; on nothing,
  // CheckedFormat keeps 0xFFFE and refuses the file.
  if (size < kFmtExtraKept ||
      !std::equal(kSubFormatTail.begin(), kSubFormatTail.end(), extra + kSubFormatOffset + 2))
    return std::nullopt;
  return static_cast<uint16_t>(extra[kSubFormatOffset] | extra[kSubFormatOffset + 1] << 8);
}

std::optional<SampleFormat> SampleFormatOf(uint16_t tag, int bits_per_sample) {
  // Bits round up to whole bytes: 12 bits give (12 + 7) / 8 = 2, 24 give 3.
  if (tag == kTagPcm && bits_per_sample >= 1 && bits_per_sample <= 32)
    return SampleFormat{SampleEncoding::Integer, (bits_per_sample + 7) / 8};
  if (tag == kTagFloat && bits_per_sample == 32) return SampleFormat{SampleEncoding::Float32, 4};
  if (tag == kTagFloat && bits_per_sample == 64) return SampleFormat{SampleEncoding::Float64, 8};
  return std::nullopt;
}

const char* FormatTagName(uint16_t tag) {
  switch (tag) {
    case 0x0001:
      return "PCM";
    case 0x0002:
      return "MS ADPCM";
    case 0x0003:
      return "IEEE float";
    case 0x0006:
      return "A-law";
    case 0x0007:
      return "µ-law";
    case 0x0011:
      return "IMA ADPCM";
    case 0x0031:
      return "GSM 6.10";
    case 0x0050:
      return "MPEG";
    case 0x0055:
      return "MP3";
    case 0xFFFE:
      return "extensible";
    default:
      // Empty rather than null, because CheckedFormat builds a std::string from it.
      return "";
  }
}

}  // namespace sonavel
