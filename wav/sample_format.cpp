#include "wav/sample_format.h"

namespace sonavel {

std::optional<SampleFormat> SampleFormatOf(uint16_t tag, int bits_per_sample) {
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
      return "";
  }
}

}  // namespace sonavel
