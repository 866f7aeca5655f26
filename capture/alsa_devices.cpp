/*
 * Walks ALSA's list of PCM hints, keeps those that can record and puts "default" in front.
 */
#include "capture/alsa_devices.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace sonavel {
namespace {

// A hint's value, which ALSA hands over to be freed.
std::string HintValue(const void* hint, const char* id) {
  // A missing hint comes back as null; unique_ptr then skips the free and the result is an empty
  // string.
  std::unique_ptr<char, decltype(&std::free)> value(snd_device_name_get_hint(hint, id), &std::free);
  return value ? std::string(value.get()) : std::string();
}

}  // namespace

std::vector<CaptureDevice> ListCaptureDevices() {
  std::vector<CaptureDevice> devices;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr) return devices;
  for (void** hint = hints; *hint != nullptr; ++hint) {
    const std::string name = HintValue(*hint, "NAME");
    // No IOID: the device plays and records.
    const std::string direction = HintValue(*hint, "IOID");
    // A PCM marked "Output" is left out, and so is "null", which has no real sound to give.
    if (name.empty() || name == "null" || (!direction.empty() && direction != "Input")) continue;
    devices.push_back({name, HintValue(*hint, "DESC")});
  }
  snd_device_name_free_hint(hints);
  // Stable, so that the other devices keep ALSA's order.
  std::stable_partition(devices.begin(), devices.end(),
                        [](const CaptureDevice& d) { return d.name == "default"; });
  return devices;
}

}  // namespace sonavel
