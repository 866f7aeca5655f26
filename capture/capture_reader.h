#pragma once

#include <cstdint>
#include <string>

namespace sonavel {

// Where captured sound comes from: a sound input, or a test's stand-in.
// Samples are 16-bit, interleaved, in Channels() channels.
class CaptureReader {
 public:
  virtual ~CaptureReader() = default;

  // Waits for up to `frames` frames and reads them into `samples`: the
  // frames read, or a negative errno as ALSA gives it.
  virtual long Read(int16_t* samples, int frames) = 0;
  // Makes the input ready again after an overrun (-EPIPE) or a suspend
  // (-ESTRPIPE): 0, or a negative errno.
  virtual int Recover(int error) = 0;

  virtual const std::string& Device() const = 0;
  virtual int Rate() const = 0;
  virtual int Channels() const = 0;
  virtual int PeriodFrames() const = 0;
};

}  // namespace sonavel
