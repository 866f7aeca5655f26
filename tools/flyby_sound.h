#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sonavel::flyby {

// A recorded sound, one channel, at its own rate.
struct Sound {
  std::vector<double> samples;
  int rate = 0;
  std::string name;  // where it came from, for messages
};

// The samples of x through a linear-phase low-pass at `cutoff_hz` (a
// Blackman-windowed sinc), the same length and delay-free.
std::vector<double> LowPass(const std::vector<double>& x, int rate, double cutoff_hz);

// A sound read at any time in seconds, looped (with a short crossfade at the
// seam, also at its start) and scaled to a root mean square of 1. Content above `cutoff_hz` is
// filtered out first, so that reading it faster than recorded (a Doppler or pitch rise) or at a
// lower rate cannot fold it back as lines moving the wrong way.
class SoundReader {
 public:
  SoundReader(const Sound& sound, double cutoff_hz);

  // The value at `seconds` from the sound's start (before it: the loop's
  // previous pass): a cubic through the four nearest samples.
  double At(double seconds) const;
  double Seconds() const { return static_cast<double>(x_.size()) / rate_; }

 private:
  double Sample(long index) const;

  std::vector<double> x_;
  int rate_ = 0;
  long fade_ = 0;    // samples of the crossfade that hides the loop's seam
  long period_ = 0;  // samples per loop after the first
};

}  // namespace sonavel::flyby
