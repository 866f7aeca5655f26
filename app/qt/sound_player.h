#pragma once

#include <string>

#include "controls/edition.h"
#include "state/recording_samples.h"

namespace sonavel {

// Plays the recording from its start through the ALSA PCM device `device` at
// its own rate and precision, and returns when the sound has ended (blocking).
// A recording without frames plays nothing. Throws SonavelError, with a
// message for the user in the edition's words (no closing full stop), when
// the device cannot be opened or cannot play the samples.
void PlayRecording(const RecordingSamples& recording, const PlaybackTexts& texts,
                   const std::string& device = "default");

}  // namespace sonavel
