#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "controls/edition.h"

namespace sonavel {

// What decoding a file will keep in memory, found before it is decoded, so
// that loads running side by side can share the machine's memory.
struct KeptRecordingPlan {
  uint64_t bytes = 0;   // of the kept recording; 0 where no length is known
  bool known = false;   // a length was found, stated by the container or estimated
  bool stated = false;  // the container states it; else the library estimated it
};

// Nothing when the decoder cannot open the file as a recording.
std::optional<KeptRecordingPlan> PlanKeptRecording(const std::string& path, const Edition& edition);

}  // namespace sonavel
