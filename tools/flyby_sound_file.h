#pragma once

#include <string>

#include "tools/flyby_sound.h"

namespace sonavel::flyby {

// Any recording the project reads (WAV, FLAC, MP3, AAC, ...), as the mean of
// its channels at its own rate. Throws std::runtime_error with the reason
// when it cannot be read.
Sound LoadSound(const std::string& path);

}  // namespace sonavel::flyby
