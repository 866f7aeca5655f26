#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonavel::test {

// Builds the bytes of a WAV file chunk by chunk, so tests state the layout they
// read in a few lines and can cut or bend any field.
class WavBuilder {
 public:
  // "RIFF", its length (patched by Bytes() unless given), "WAVE".
  WavBuilder();

  WavBuilder& Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                  uint16_t block_align, std::vector<uint8_t> extra = {});
  // A standard PCM fmt chunk of 16 bytes.
  WavBuilder& Pcm(uint16_t channels, uint32_t rate, uint16_t bits);
  // fmt chunk of 40 bytes with an extensible sub-format of the given tag.
  WavBuilder& Extensible(uint16_t sub_tag, uint16_t channels, uint32_t rate, uint16_t bits);
  // A chunk of any id with its stated length and body; pads odd lengths when asked.
  WavBuilder& Chunk(const std::string& id, uint32_t length, const std::vector<uint8_t>& body,
                    bool pad = true);
  WavBuilder& Data(const std::vector<uint8_t>& body);
  WavBuilder& Raw(const std::vector<uint8_t>& bytes);

  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<uint8_t> bytes_;
};

void PutU16(std::vector<uint8_t>& out, uint16_t v);
void PutU32(std::vector<uint8_t>& out, uint32_t v);

// Sample bodies: each value little-endian in the given width, in order.
std::vector<uint8_t> Int16Samples(const std::vector<int16_t>& values);
std::vector<uint8_t> Float32Samples(const std::vector<float>& values);

// A PCM recording of 8 or 16 bits: a tone of 1500 Hz on channel 0, 700 Hz
// higher on each further channel, at 0.6 of full scale.
std::vector<uint8_t> ToneWav(int channels, int rate, int bits, int frames);

}  // namespace sonavel::test
