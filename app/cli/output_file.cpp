#include "app/cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "app/cli/temporary_files.h"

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

// The file that writing to `path` writes, as the shell's ">" finds it:
// symbolic links followed, also one whose target does not exist yet, which is
// then made. Empty with `error` set for a loop of links.
std::string WrittenFile(std::string path, int& error) {
  // As many links as the system follows in one path.
  constexpr int kMostLinks = 40;
  for (int links = 0;; ++links) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    if (links == kMostLinks) {
      error = ELOOP;
      return {};
    }
    std::error_code unreadable;
    const fs::path to = fs::read_symlink(path, unreadable);
    if (unreadable) {
      error = unreadable.value();
      return {};
    }
    // A relative link points from its own folder; ".." in it is left for the
    // system to resolve, through the folder's real place.
    const fs::path from(path);
    path = (to.is_absolute() || !from.has_parent_path() ? to : from.parent_path() / to).string();
  }
}

// No one may write it (chmod a-w), or we may not: a file kept from being
// overwritten, which cp without -f does not replace either. Root may write
// any file, so the bits are asked too.
bool WriteProtected(const std::string& path, const struct stat& file) {
  return (file.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0 && !IsStandardOutput(path_)) close(fd_);
  if (!temp_.empty()) RemoveTemporaryFile(temp_);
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
  int error = 0;
  target_ = WrittenFile(path_, error);
  if (target_.empty()) return Fail(std::strerror(error));
  struct stat existing {};
  if (stat(target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return Fail(std::strerror(EISDIR));
    // A pipe may have no reader and block the program forever, and renaming
    // over a device would replace the device itself.
    if (!S_ISREG(existing.st_mode))
      return Fail("not a regular file; -o - writes to standard output, which may be sent there");
    if (WriteProtected(target_, existing)) return Fail(std::strerror(EACCES));
  }
  const fs::path target(target_);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Beside the target, so that the rename stays on one file system.
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  fd_ = MakeTemporaryFile(temp);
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
  if (fsync(fd_) != 0) return Fail(std::strerror(errno));
  if (close(std::exchange(fd_, -1)) != 0) return Fail(std::strerror(errno));
  if (RenameTemporaryFile(temp_, target_) != 0) return Fail(std::strerror(errno));
  temp_.clear();
  return true;
}

}  // namespace sonavel::cli
