#pragma once

#include <string>
#include <vector>

namespace sonavel {

// A sound input the user may listen on: ALSA's name for it ("default",
// "plughw:CARD=USB,DEV=0", ...) and the card's own words for it.
struct CaptureDevice {
  std::string name;
  std::string description;  // may span lines, as ALSA gives it
};

// The inputs ALSA's configuration names, "default" first when it names it:
// every PCM that captures or does both. Empty when ALSA lists none.
std::vector<CaptureDevice> ListCaptureDevices();

}  // namespace sonavel
