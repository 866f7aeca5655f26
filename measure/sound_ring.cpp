/*
 * Keeps the newest frames of a stream in a ring of floats and hands them out in time order. Both
 * Append forms write through Put, and the held range follows from its heard count alone.
 * HeldWindow::CopyFrom unrolls the ring, and ReadChannel then serves that copy. No lock is taken
 * here, so appending and copying must not overlap.
 */
#include "measure/sound_ring.h"

#include <algorithm>
#include <cstring>

namespace sonavel {

SoundRing::SoundRing(int channels, int64_t capacity_frames)
    : channels_(channels == 2 ? 2 : 1),
      capacity_(std::max<int64_t>(1, capacity_frames)),
      samples_(static_cast<std::size_t>(channels_ * capacity_), 0.0f) {}

template <typename Sample>
void SoundRing::Put(const Sample* interleaved, int64_t frames, float scale) {
  for (int64_t i = 0; i < frames; ++i) {
    const int64_t at = (heard_ + i) % capacity_;
    for (int c = 0; c < channels_; ++c)
      samples_[c * capacity_ + at] = static_cast<float>(interleaved[i * channels_ + c]) * scale;
  }
  // Advanced last, since the slots above are counted from the old value.
  heard_ += frames;
}

void SoundRing::Append(const int16_t* interleaved, int64_t frames) {
  // As a recording reads its 16-bit samples.
  Put(interleaved, frames, 1.0f / 32768.0f);
}

void SoundRing::Append(const float* interleaved, int64_t frames) { Put(interleaved, frames, 1.0f); }

void SoundRing::CopyChannel(int channel, std::vector<float>& out) const {
  const int64_t held = Held();
  out.reserve(static_cast<std::size_t>(capacity_));  // once, the whole ring's size
  out.resize(static_cast<std::size_t>(held));
  const float* ring = &samples_[channel * capacity_];
  // With capacity 5 and 7 frames heard, start is 2: slots 2 to 4 are copied first, then 0 and 1.
  // Until the ring is full, start is 0 and the second copy is empty.
  const int64_t start = FirstHeld() % capacity_;
  const int64_t first_run = std::min(held, capacity_ - start);
  std::copy(ring + start, ring + start + first_run, out.begin());
  std::copy(ring, ring + (held - first_run), out.begin() + first_run);
}

void HeldWindow::ReadChannel(int channel, int64_t first, int64_t count, float* out) const {
  const std::vector<float>& samples = samples_[channel == 1 && channels_ == 2 ? 1 : 0];
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = first + i;
    // Frames outside the window read as silence.
    out[i] = at >= 0 && at < frames_ ? samples[static_cast<std::size_t>(at)] : 0.0f;
  }
}

void HeldWindow::CopyFrom(const SoundRing& ring) {
  // A mono ring fills both channels of a stereo window.
  for (int c = 0; c < channels_; ++c)
    ring.CopyChannel(std::min(c, ring.Channels() - 1), samples_[c]);
  frames_ = ring.Held();
  first_frame_ = ring.FirstHeld();
}

}  // namespace sonavel
