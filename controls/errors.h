#pragma once

#include <stdexcept>
#include <string>

namespace sonavel {

// An error that ends the handler it was raised in. Its message is the text the
// user reads in the error box, without the closing full stop.
class SonavelError : public std::runtime_error {
 public:
  explicit SonavelError(const std::string& message) : std::runtime_error(message) {}
};

// An error of the decoder of the recordings that are not PCM WAV files. Its
// message says what is wrong but not with which file: the window adds that.
class DecoderError : public SonavelError {
 public:
  using SonavelError::SonavelError;
};

// A recording longer than the memory it may take: the decoder read the file
// well, so no other reader is tried in its place.
class RecordingTooLongError : public DecoderError {
 public:
  using DecoderError::DecoderError;
};

// The text of the error box: the message with a full stop, unless it has one.
inline std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && message.back() == '.') return message;
  return message + ".";
}

}  // namespace sonavel
