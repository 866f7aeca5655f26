#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "support/wav_builder.h"

namespace sonavel::test {

// A recording longer than the store: three minutes of mono 16-bit at 8 kHz
// (1440000 frames), a tone and level of its own each minute: 500 Hz at 0.05
// of full scale, then 1500 Hz at 0.3, then 3000 Hz at 0.9.
inline constexpr int kLongRate = 8000;
inline constexpr int64_t kLongFrames = 180 * kLongRate;

inline std::vector<uint8_t> ThreeMinuteWav() {
  struct Minute {
    double hz, amplitude;
  };
  constexpr Minute kMinutes[] = {{500, 0.05}, {1500, 0.3}, {3000, 0.9}};
  std::vector<int16_t> samples(static_cast<size_t>(kLongFrames));
  for (int64_t i = 0; i < kLongFrames; ++i) {
    const Minute& m = kMinutes[i / (60 * kLongRate)];
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(
        32767 * m.amplitude * std::sin(2 * std::numbers::pi * m.hz * double(i) / kLongRate)));
  }
  return WavBuilder().Pcm(1, kLongRate, 16).Data(Int16Samples(samples)).Bytes();
}

}  // namespace sonavel::test
