// The simulated recording as a PCM WAV file.
#include <cmath>
#include <stdexcept>

#include "tools/flyby_simulator.h"

namespace sonavel::flyby {

std::vector<uint8_t> FlybyWav(const FlybyOptions& o) {
  // Checked here as well as in WavBytes, so that a wrong depth fails before the simulation runs.
  if (o.bits != 8 && o.bits != 16) throw std::invalid_argument("flyby: bits must be 8 or 16");
  return WavBytes(Simulate(o), o.rate, o.bits);
}

// Writes a 44-byte header and then the frames interleaved, one sample per channel in turn. There
// must be at least one channel, and each must be at least as long as the first, whose length sets
// the frame count.
std::vector<uint8_t> WavBytes(const std::vector<std::vector<double>>& channels, int rate,
                              int bits) {
  if (bits != 8 && bits != 16) throw std::invalid_argument("flyby: bits must be 8 or 16");
  struct {
    int rate, bits, channels;
  } o{rate, bits, static_cast<int>(channels.size())};
  const size_t frames = channels.front().size();
  const int bytes = o.bits / 8;
  const uint32_t data_size = static_cast<uint32_t>(frames * o.channels * bytes);
  std::vector<uint8_t> wav;
  // Least significant byte first, as RIFF wants: 0x0102 in two bytes goes out as 02 01.
  auto put = [&wav](uint32_t value, int width) {
    for (int i = 0; i < width; ++i) wav.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  auto tag = [&wav](const char* id) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(id[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the data.
  put(36 + data_size, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(static_cast<uint32_t>(o.channels), 2);
  put(static_cast<uint32_t>(o.rate), 4);
  put(static_cast<uint32_t>(o.rate * o.channels * bytes), 4);
  put(static_cast<uint32_t>(o.channels * bytes), 2);
  put(static_cast<uint32_t>(o.bits), 2);
  tag("data");
  put(data_size, 4);
  for (size_t n = 0; n < frames; ++n) {
    for (const auto& channel : channels) {
      // Samples are expected within -1 to 1. Eight-bit WAV is unsigned around 128, so -1, 0 and 1
      // become 1, 128 and 255; 16-bit is two's complement, so -1 becomes -32767, stored as 0x8001.
      const double x = channel[n];
      if (o.bits == 8)
        put(static_cast<uint32_t>(std::lround(x * 127) + 128), 1);
      else
        put(static_cast<uint32_t>(static_cast<uint16_t>(std::lround(x * 32767))), 2);
    }
  }
  return wav;
}

}  // namespace sonavel::flyby
