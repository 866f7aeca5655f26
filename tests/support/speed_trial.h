#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonavel::test {

// One pass of a speed trial as it was flown: the truth a measurement of it
// is held to.
struct TrialPass {
  double speed_kmh = 0;
  double closest_s = 0;  // the closest approach, in seconds from the stream's start
  std::string source;    // the corpus clip moved past the microphone; empty: a propeller
};

// Three minutes at a speed trial: three passes a minute apart, each over a
// recorded background, made by sonavel-flyby, two of them real machines'
// sounds from the corpus moved past the microphone.
struct SpeedTrial {
  static constexpr int kRate = 16000;  // the corpus's own: no pass is resampled
  static constexpr int kSeconds = 180;
  std::vector<int16_t> samples;  // mono
  std::vector<TrialPass> passes;
};

// Makes the trial with the program `flyby` from the clips of `corpus` (the
// shared corpus folder, with esc50-fold1 inside), its passes' files made in
// `scratch`, and writes its samples to `raw` as a capture device reads them:
// 16-bit little-endian, then a second of silence, so that a device read for
// the three minutes never reaches the file's end. Throws std::runtime_error,
// with flyby's words, when a pass cannot be made.
SpeedTrial WriteSpeedTrial(const std::string& flyby, const std::string& corpus,
                           const std::string& scratch, const std::string& raw);

}  // namespace sonavel::test
