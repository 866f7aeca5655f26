#include "measure/measure_samples.h"

#include <algorithm>

namespace sonavel {

void RecordingMix::ReadMix(int64_t first, int64_t count, float* out) const {
  recording_.Read(0, first, count, out);
  if (recording_.Channels() < 2) return;
  constexpr int64_t kChunk = 1024;
  float other[kChunk];
  for (int64_t done = 0; done < count; done += kChunk) {
    const int64_t n = std::min(kChunk, count - done);
    recording_.Read(1, first + done, n, other);
    for (int64_t i = 0; i < n; ++i) out[done + i] = 0.5f * (out[done + i] + other[i]);
  }
}

}  // namespace sonavel
