#pragma once

#include <span>
#include <string>

namespace sonavel {

// Writes the whole file anew; false when any of it could not be written.
bool WriteWholeFile(const std::string& path, std::span<const char> bytes);

}  // namespace sonavel
