#pragma once

#include <memory>
#include <string>

#include "capture/capture_reader.h"
#include "controls/edition.h"

namespace sonavel {

// What a listening run asks of the input; it takes what the input offers
// nearest to it.
struct CaptureRequest {
  int rate = 48000;
  int channels = 2;  // 1 or 2; an input with more gives its first two
};

// Opens an ALSA capture device ("default", "hw:1", ...) for 16-bit
// interleaved samples. A SonavelError with the edition's text when it
// cannot: no such device, busy, or no format it can record.
std::unique_ptr<CaptureReader> OpenAlsaCapture(const std::string& device,
                                               const CaptureRequest& request,
                                               const CaptureTexts& texts);

}  // namespace sonavel
