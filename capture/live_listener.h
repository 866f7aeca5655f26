#pragma once

#include <cstdint>

namespace sonavel {

// Takes the sound of a listening run as it comes: every captured block in
// order, from one thread, never from the capture thread itself. The kept
// recording is one listener; the live measurement of passes is another.
class LiveListener {
 public:
  virtual ~LiveListener() = default;
  virtual void Samples(const int16_t* interleaved, int frames) = 0;
};

}  // namespace sonavel
