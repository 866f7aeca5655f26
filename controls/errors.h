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

}  // namespace sonavel
