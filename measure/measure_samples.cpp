/*
 * Passes channel reads to a borrowed recording, which must outlive the reader.
 */
#include "measure/measure_samples.h"

namespace sonavel {

// `out` needs room for `count` floats.
void HeldRecording::ReadChannel(int channel, int64_t first, int64_t count, float* out) const {
  recording_.Read(channel, first, count, out);
}

}  // namespace sonavel
