#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sonavel {

// What a load found, for whoever shows it: the window's status panels, the
// command line's info.
struct LoadResult {
  std::string format;  // the sample layout, such as "PCM 16-bit" or "IEEE float 32-bit"
  int channels = 0;    // channels in the file; the store keeps the first two
  int32_t sample_rate = 0;
  int32_t frame_total = 0;   // frames in the file
  int32_t sample_count = 0;  // frames in the store
  // The status texts of panels 1 to 3: rate, frames and duration (index 0 unused).
  std::array<std::string, 4> status;
  // What the load left out or changed that the reader must know (damaged
  // blocks left out, silence put in), one sentence each without full stop.
  std::vector<std::string> notes;
  // What the user should know of a load that succeeded: a header that was wrong.
  std::string warning;
};

// Told of a load's progress as it happens, so that what was found before an
// error is shown as well.
class LoadObserver {
 public:
  virtual ~LoadObserver() = default;
  // Status panel 1 (rate), 2 (frames) or 3 (duration) has its text.
  virtual void StatusText(int /*panel*/, const std::string& /*text*/) {}
  // The first position is stored (SampleCount is 1): whether the recording
  // has a second channel.
  virtual void ChannelsKnown(bool /*stereo*/) {}
  // Part `done` (0 to 1) of the file is read; told often during a long load.
  virtual void Progress(double /*done*/) {}
};

}  // namespace sonavel
