// Feeds short odd recordings to the automatic measurement. The first five
// bytes are the recording's layout and the settings:
//   0  the rate (one of kRates), the channels (1 or 2) and the coding of the
//      samples: 8-bit unsigned, 16-bit little-endian or 32-bit float (which
//      may hold NaN and infinity, as a float WAV file may)
//   1  the temperature, -50 to 60 degrees C
//   2  bit 0: the temperature is assumed; bit 1: a hint is given; bits 2-6:
//      0 takes the samples as they are, n > 0 repeats them to n / 16 s
//      (under 2 s: the measurement of a longer one takes seconds here)
//   3  the hint's time, as a fraction of the recording
//   4  the hint's tone, as a fraction of half the rate (0: a time only)
// The rest are the interleaved samples. Whatever they hold, the measurement
// ends, and every speed it reports is finite and inside its interval.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "measure/flyby_measurement.h"

using namespace sonavel;

namespace {

constexpr int32_t kRates[] = {8000, 11025, 16000, 22050, 44100, 48000};
constexpr size_t kRateCount = sizeof kRates / sizeof kRates[0];
constexpr size_t kLayoutBytes = 5;

enum class Coding { Unsigned8, Int16, Float32 };

size_t SampleBytes(Coding coding) {
  return coding == Coding::Unsigned8 ? 1 : coding == Coding::Int16 ? 2 : 4;
}

bool Finite(const Estimate& e) {
  return std::isfinite(e.value) && std::isfinite(e.low) && std::isfinite(e.high);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kLayoutBytes) return 0;
  const int32_t rate = kRates[data[0] % kRateCount];
  const int channels = 1 + (data[0] / kRateCount) % 2;
  const auto coding = static_cast<Coding>((data[0] / (2 * kRateCount)) % 3);
  MeasureSettings settings;
  settings.temperature_c = -50.0 + 110.0 * data[1] / 255.0;
  settings.temperature_assumed = (data[2] & 1) != 0;
  const bool hint = (data[2] & 2) != 0;
  if (hint) settings.near_hz = data[4] * (rate / 2.0) / 256.0;
  const int sixteenths = (data[2] >> 2) & 31;

  const uint8_t* samples = data + kLayoutBytes;
  const size_t frame_bytes = SampleBytes(coding) * static_cast<size_t>(channels);
  const size_t given = (size - kLayoutBytes) / frame_bytes;
  if (given == 0) return 0;
  const size_t frames = sixteenths == 0 ? given : static_cast<size_t>(sixteenths) * rate / 16;

  RecordingSamples recording;
  recording.Reset(channels, rate,
                  coding == Coding::Float32 ? RecordingSamples::Precision::Float
                                            : RecordingSamples::Precision::Int16);
  // Frame i is given frame i mod `given`: a short input repeated to the length asked.
  if (coding == Coding::Float32) {
    std::vector<float> interleaved(frames * channels);
    for (size_t i = 0; i < interleaved.size(); ++i)
      std::memcpy(&interleaved[i], samples + (i % (given * channels)) * 4, 4);
    recording.AppendFloat(interleaved.data(), static_cast<int64_t>(frames));
  } else {
    std::vector<int16_t> interleaved(frames * channels);
    for (size_t i = 0; i < interleaved.size(); ++i) {
      const size_t at = i % (given * channels);
      interleaved[i] = coding == Coding::Unsigned8
                           ? static_cast<int16_t>((samples[at] - 128) * 256)
                           : static_cast<int16_t>(samples[2 * at] | samples[2 * at + 1] << 8);
    }
    recording.AppendInt16(interleaved.data(), static_cast<int64_t>(frames));
  }
  if (hint) settings.near_time_s = recording.Seconds() * data[3] / 255.0;

  const Measurement m = MeasureFlyBys(recording, settings);
  if (m.passes.empty() == (m.refusal == Refusal::None)) __builtin_trap();
  for (const FlyByPass& pass : m.passes) {
    const Estimate& v = pass.speed_ms;
    if (!Finite(v) || !(v.low <= v.value && v.value <= v.high)) __builtin_trap();
  }
  return 0;
}
