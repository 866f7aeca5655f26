#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace sonavel {

// How one stored sample is reduced to the 8-bit store.
enum class SampleEncoding { Integer, Float32, Float64 };

struct SampleFormat {
  SampleEncoding encoding = SampleEncoding::Integer;
  int bytes = 1;  // bytes one sample occupies in a frame
};

inline constexpr uint16_t kTagPcm = 0x0001;
inline constexpr uint16_t kTagFloat = 0x0003;
inline constexpr uint16_t kTagExtensible = 0xFFFE;

// The fmt chunk's bytes after its first 16 that an extensible format needs:
// its sub-format GUID starts kSubFormatOffset bytes in.
inline constexpr size_t kSubFormatOffset = 8;
inline constexpr size_t kFmtExtraKept = kSubFormatOffset + 16;

// The format tag an extensible fmt chunk stands for, read from the
// kFmtExtraKept bytes after its first 16: nothing when its sub-format GUID
// is not one of the tag-carrying kind.
std::optional<uint16_t> ExtensibleTag(const uint8_t* extra, size_t size);

// The layouts the reader can reduce: integer PCM of 1 to 32 bits, IEEE float
// of 32 or 64 bits. Nothing for any other tag or size.
std::optional<SampleFormat> SampleFormatOf(uint16_t tag, int bits_per_sample);

// A short name for a format tag ("MS ADPCM"), or empty when it is not known.
const char* FormatTagName(uint16_t tag);

// Integer samples keep their most significant byte with its top bit flipped
// (floor(s / 256^(bytes-1)) + 128); samples of one byte are unsigned already.
inline uint8_t ReduceIntegerSample(const uint8_t* sample, int bytes) {
  return bytes == 1 ? sample[0] : static_cast<uint8_t>(sample[bytes - 1] ^ 0x80);
}

// floor(x * 128) + 128, clamped to 0..255; NaN is silence.
inline uint8_t ReduceFloatSample(double x) {
  if (!(x == x)) return 128;
  double level = std::floor(x * 128.0) + 128.0;
  if (level <= 0.0) return 0;
  if (level >= 255.0) return 255;
  return static_cast<uint8_t>(level);
}

// The value of a little-endian float sample (Float32 or Float64).
inline double DecodeFloatSample(const uint8_t* sample, SampleFormat format) {
  if (format.encoding == SampleEncoding::Float32) {
    uint32_t bits = sample[0] | sample[1] << 8 | sample[2] << 16 | uint32_t{sample[3]} << 24;
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  }
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | sample[i];
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// An 8-bit (unsigned) or 16-bit (signed little-endian) sample as a 16-bit value.
inline int16_t DecodeInt16Sample(const uint8_t* sample, int bytes) {
  if (bytes == 1) return static_cast<int16_t>((sample[0] - 128) * 256);
  return static_cast<int16_t>(sample[0] | sample[1] << 8);
}

// A signed little-endian integer sample of 2 to 8 bytes as a fraction of full scale.
inline double DecodeIntegerFraction(const uint8_t* sample, int bytes) {
  int64_t value = static_cast<int8_t>(sample[bytes - 1]);
  for (int i = bytes - 2; i >= 0; --i) value = value * 256 + sample[i];
  return std::ldexp(static_cast<double>(value), -(8 * bytes - 1));
}

inline uint8_t ReduceSample(const uint8_t* sample, SampleFormat format) {
  if (format.encoding == SampleEncoding::Integer) return ReduceIntegerSample(sample, format.bytes);
  return ReduceFloatSample(DecodeFloatSample(sample, format));
}

}  // namespace sonavel
