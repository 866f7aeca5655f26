/*
 * Assembles WAV bytes in one growing vector: chunks land in the order of the calls, and each call
 * returns the builder for chaining. Fields are written as given, with no check that they agree.
 * Bytes() fills in the RIFF length on a copy, so building can go on afterwards.
 */
#include "support/wav_builder.h"

#include <cmath>
#include <cstring>

namespace sonavel::test {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  // Lowest byte first: 0x12345678 goes out as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

WavBuilder::WavBuilder() { Raw({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}); }

WavBuilder& WavBuilder::Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                            uint16_t block_align, std::vector<uint8_t> extra) {
  std::vector<uint8_t> body;
  PutU16(body, tag);
  PutU16(body, channels);
  PutU32(body, rate);
  PutU32(body, rate * block_align);
  PutU16(body, block_align);
  PutU16(body, bits);
  body.insert(body.end(), extra.begin(), extra.end());
  return Chunk("fmt ", static_cast<uint32_t>(body.size()), body);
}

WavBuilder& WavBuilder::Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  // Bits are rounded up to whole bytes per sample: 24-bit stereo gives 2 * 3 = 6, and 12-bit mono
  // gives 2.
  return Fmt(1, channels, rate, bits, static_cast<uint16_t>(channels * ((bits + 7) / 8)));
}

WavBuilder& WavBuilder::Extensible(uint16_t sub_tag, uint16_t channels, uint32_t rate,
                                   uint16_t bits) {
  std::vector<uint8_t> extra;
  // Counts the bytes after this field: 2 + 4 + 2 + 14 = 22. With the field itself and Fmt's 16
  // bytes the body comes to 40.
  PutU16(extra, 22);    // cbSize
  PutU16(extra, bits);  // valid bits
  PutU32(extra, 0);     // channel mask
  PutU16(extra, sub_tag);
  const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  extra.insert(extra.end(), tail, tail + 14);
  return Fmt(0xFFFE, channels, rate, bits, static_cast<uint16_t>(channels * ((bits + 7) / 8)),
             extra);
}

WavBuilder& WavBuilder::Chunk(const std::string& id, uint32_t length,
                              const std::vector<uint8_t>& body, bool pad) {
  Raw(std::vector<uint8_t>(id.begin(), id.end()));
  // Written as told, even where it differs from the body's size; the pad byte below goes by the
  // real size and is not counted.
  PutU32(bytes_, length);
  Raw(body);
  if (pad && body.size() % 2 == 1) bytes_.push_back(0);
  return *this;
}

WavBuilder& WavBuilder::Data(const std::vector<uint8_t>& body) {
  // No pad byte, so after an odd body the next chunk would start at an odd offset.
  return Chunk("data", static_cast<uint32_t>(body.size()), body, false);
}

WavBuilder& WavBuilder::Raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::vector<uint8_t> WavBuilder::Bytes() const {
  std::vector<uint8_t> out = bytes_;
  // Counts everything after the first 8 bytes: a file of 44 bytes states 36. The constructor's 12
  // bytes keep this from going below zero.
  uint32_t riff_length = static_cast<uint32_t>(out.size() - 8);
  std::memcpy(out.data() + 4, &riff_length, 4);  // little-endian host
  return out;
}

std::vector<uint8_t> Int16Samples(const std::vector<int16_t>& values) {
  std::vector<uint8_t> out;
  for (int16_t v : values) PutU16(out, static_cast<uint16_t>(v));
  return out;
}

std::vector<uint8_t> Float32Samples(const std::vector<float>& values) {
  std::vector<uint8_t> out;
  for (float v : values) {
    uint32_t bits;
    // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000.
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
  }
  return out;
}

std::vector<uint8_t> ToneWav(int channels, int rate, int bits, int frames) {
  std::vector<uint8_t> data;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const double x = 0.6 * std::sin(2 * M_PI * (1500 + 700 * c) * i / rate);
      // 8-bit samples are unsigned around 128, so the peak of 0.6 spans 52 to 204; 16-bit ones are
      // signed and reach 19660. Any other `bits` would also get two-byte samples.
      if (bits == 8)
        data.push_back(static_cast<uint8_t>(128 + std::lround(x * 127)));
      else
        PutU16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(x * 32767))));
    }
  return WavBuilder()
      .Pcm(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate),
           static_cast<uint16_t>(bits))
      .Data(data)
      .Bytes();
}

}  // namespace sonavel::test
