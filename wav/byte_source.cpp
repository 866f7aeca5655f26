/*
 * Supplies bytes front to back through one window of ready bytes, next_ to end_, that the base
 * class consumes and Fill extends. A memory source has its whole span in the window from the
 * start, while a file source refills a 64 KiB block.
 */
#include "wav/byte_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "controls/errors.h"

namespace sonavel {

// Uses up the window piece by piece, so n may be far larger than the block.
bool ByteSource::Skip(uint64_t n) {
  while (n > 0) {
    if (next_ == end_ && !Fill(1)) return false;
    size_t step = static_cast<size_t>(std::min<uint64_t>(n, end_ - next_));
    next_ += step;
    n -= step;
  }
  return true;
}

const uint8_t* TakeStep(ByteSource& source, size_t n, const std::string& at_end) {
  const uint8_t* bytes = source.Take(n);
  if (bytes == nullptr) throw SonavelError(at_end);
  return bytes;
}

void SkipStep(ByteSource& source, uint64_t n, const std::string& at_end) {
  if (n > 0 && !source.Skip(n)) throw SonavelError(at_end);
}

SpanByteSource::SpanByteSource(std::span<const uint8_t> bytes) {
  next_ = bytes.data();
  end_ = bytes.data() + bytes.size();
}

FileByteSource::FileByteSource(std::FILE* file) : file_(file), block_(64 * 1024) {
  next_ = end_ = block_.data();
}

std::optional<uint64_t> FileByteSource::Remaining() const {
  struct stat info {};
  const off_t at = ::ftello(file_);
  if (at < 0 || ::fstat(::fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // The stream position is already past the bytes still unread in the block, so they are added
  // back: at 65536 of 100000 with 1000 unread, 35464 are left.
  const int64_t left = static_cast<int64_t>(info.st_size) - at + (end_ - next_);
  return static_cast<uint64_t>(std::max<int64_t>(left, 0));
}

bool FileByteSource::Fill(size_t n) {
  // Keep the unread tail of the block and append to it.
  size_t kept = end_ - next_;
  // The tail may overlap its new place, which memmove allows and memcpy does not.
  std::memmove(block_.data(), next_, kept);
  next_ = block_.data();
  end_ = next_ + kept;
  while (kept < n) {
    // Cleared so that a failure that sets no errno is reported as EIO and not as some older error.
    errno = 0;
    size_t got = std::fread(block_.data() + kept, 1, block_.size() - kept, file_);
    if (got == 0) {
      if (std::ferror(file_)) throw SonavelError(std::strerror(errno != 0 ? errno : EIO));
      return false;
    }
    kept += got;
    end_ = next_ + kept;
  }
  return true;
}

}  // namespace sonavel
