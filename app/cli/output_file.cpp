#include "app/cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace sonavel::cli {
namespace {

namespace fs = std::filesystem;

bool IsStandardOutput(const std::string& path) { return path == "-"; }

// What open(..., O_CREAT, 0666) would give: mkstemp makes its file 0600.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0 && !IsStandardOutput(path_)) close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool OutputFile::Replaces(const std::string& output, const std::string& other) {
  struct stat out {
  }, in{};
  if (stat(other.c_str(), &in) != 0) return false;
  const int found =
      IsStandardOutput(output) ? fstat(STDOUT_FILENO, &out) : stat(output.c_str(), &out);
  return found == 0 && out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

bool OutputFile::Fail(const std::string& what) {
  error_ = what;
  return false;
}

bool OutputFile::Open() {
  if (IsStandardOutput(path_)) {
    fd_ = STDOUT_FILENO;
    return true;
  }
  struct stat existing {};
  if (stat(path_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    if (S_ISDIR(existing.st_mode)) return Fail(std::strerror(EISDIR));
    // A device or pipe (/dev/null, a FIFO): renaming over it would replace
    // the device itself, so it is written as it is.
    fd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return fd_ >= 0 || Fail(std::strerror(errno));
  }
  // Through a symbolic link, the file it points to is replaced, not the link.
  std::error_code no_file;
  const fs::path real = fs::canonical(path_, no_file);
  target_ = no_file ? path_ : real.string();
  const fs::path target(target_);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Beside the target, so that the rename stays on one file system.
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  fd_ = mkstemp(temp.data());
  if (fd_ < 0) return Fail(std::strerror(errno));
  temp_ = temp;
  if (fchmod(fd_, NewFileMode()) != 0) return Fail(std::strerror(errno));
  return true;
}

bool OutputFile::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return Fail(std::strerror(EBADF));
  const uint8_t* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail(std::strerror(errno));
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

bool OutputFile::Write(std::string_view text) {
  return Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool OutputFile::Commit() {
  if (fd_ < 0) return Fail(std::strerror(EBADF));
  if (IsStandardOutput(path_)) return true;
  // The data reaches the disk before the name does: a crash leaves the old
  // file or the new one, never an empty one.
  if (!temp_.empty() && fsync(fd_) != 0) return Fail(std::strerror(errno));
  if (close(std::exchange(fd_, -1)) != 0) return Fail(std::strerror(errno));
  if (temp_.empty()) return true;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(std::strerror(errno));
  temp_.clear();
  return true;
}

}  // namespace sonavel::cli
