#pragma once

#include <cstdint>
#include <string>

#include "controls/edition.h"

namespace sonavel {

// The sentences that tell what a decoded load left out or changed, in the
// edition's words; times and lengths in seconds with three decimals.
std::string DamagedBlocksNote(const Edition& edition, int count, double seconds);
std::string SoundConvertedNote(const Edition& edition, double at, int rate, int channels,
                               int first_rate);
std::string SilenceFilledNote(const Edition& edition, int count, double seconds, double at);
std::string JumpLeftOutNote(const Edition& edition, double seconds, double at);

}  // namespace sonavel
