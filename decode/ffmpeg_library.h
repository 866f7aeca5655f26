#pragma once

#include <optional>
#include <string>

namespace sonavel {

// FFmpeg's libraries are opened on first use, not when a program starts:
// they pull in some hundred more libraries, whose loading and start-up cost
// more than reading and drawing a WAV file, which needs none of them.
// Empty once they are loaded; else the loader's reason why they are not.
// Safe to call from several threads; the answer is kept.
std::optional<std::string> FfmpegMissing();

}  // namespace sonavel
