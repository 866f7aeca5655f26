#pragma once

#include <string>

#include "controls/edition.h"
#include "controls/errors.h"

namespace sonavel {

// The library's reason for error code `error` in the edition's words, where
// the edition has them; else FFmpeg's own (English) text.
std::string DecoderReason(int error, const Edition& edition);

// "damaged or cut-off file (reason)".
DecoderError DamagedFileError(int error, const Edition& edition);

}  // namespace sonavel
