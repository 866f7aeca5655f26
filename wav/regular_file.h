#pragma once

#include <string>

namespace sonavel {

// The error of OpenRegularFile for a FIFO, a device or a socket.
inline constexpr int kNotRegularFile = -1;

// Opens a regular file for reading without blocking on a FIFO or device:
// the descriptor, or -1 with the reason in `error` (an errno value or
// kNotRegularFile).
int OpenRegularFile(const std::string& path, int& error);

// The reason OpenRegularFile gave, as text ("No such file or directory").
std::string OpenErrorText(int error);

}  // namespace sonavel
