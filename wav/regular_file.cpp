#include "wav/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sonavel {

// Opens a regular file for reading without blocking on a FIFO or device:
// the descriptor, or -1 with the reason in `error` (an errno value or
// kNotRegularFile).
int OpenRegularFile(const std::string& path, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;  // a folder opens for reading here, but holds no sound
  } else if (!S_ISREG(info.st_mode)) {
    error = kNotRegularFile;
  } else {
    // Reads of a regular file never block; the flag goes all the same.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  return -1;
}

std::string OpenErrorText(int error) {
  return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

}  // namespace sonavel
