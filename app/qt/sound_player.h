#pragma once

#include <string>

namespace sonavel {

// Plays a sound file from its start through the ALSA PCM device `device` and
// returns when the sound has ended (blocking). Throws SonavelError, with a
// message for the user (no closing full stop), when the file cannot be
// opened or decoded, or the device cannot be opened or cannot play it.
void PlaySoundFile(const std::string& path, const std::string& device = "default");

}  // namespace sonavel
