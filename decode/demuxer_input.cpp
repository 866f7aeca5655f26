/*
 * Serves the demuxer bytes from an open descriptor or from memory, with the end and failures given
 * as FFmpeg's negative error codes.
 */
#include "decode/demuxer_input.h"

extern "C" {
#include <libavutil/error.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sonavel {

FileDemuxerInput::~FileDemuxerInput() { ::close(fd_); }

int FileDemuxerInput::Read(uint8_t* buffer, int size) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(size));
    if (n > 0) return static_cast<int>(n);
    // read marks the end with 0, which FFmpeg expects as AVERROR_EOF.
    if (n == 0) return AVERROR_EOF;
    // A signal may interrupt the call before any byte is read; that is no failure, so it reads
    // again.
    if (errno != EINTR) return AVERROR(errno);
  }
}

int64_t FileDemuxerInput::Seek(int64_t offset, int whence) {
  const off_t at = ::lseek(fd_, offset, whence);
  return at < 0 ? AVERROR(errno) : at;
}

int64_t FileDemuxerInput::Size() {
  // Measuring by seeking to the end moves the offset that Read uses, so the old position is kept
  // and restored.
  const off_t here = ::lseek(fd_, 0, SEEK_CUR);
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  ::lseek(fd_, here, SEEK_SET);
  return end < 0 ? AVERROR(errno) : end;
}

int MemoryDemuxerInput::Read(uint8_t* buffer, int size) {
  // With 4 bytes left, a request for 10 gives 4 and the next gives AVERROR_EOF. Seek keeps at_
  // within the size, so the subtraction cannot wrap.
  const size_t n = std::min(static_cast<size_t>(size), bytes_.size() - at_);
  if (n == 0) return AVERROR_EOF;
  std::memcpy(buffer, bytes_.data() + at_, n);
  at_ += n;
  return static_cast<int>(n);
}

int64_t MemoryDemuxerInput::Seek(int64_t offset, int whence) {
  const int64_t base = whence == SEEK_CUR   ? static_cast<int64_t>(at_)
                       : whence == SEEK_END ? Size()
                                            : 0;
  const int64_t to = base + offset;
  // The end itself is a valid position. In 100 bytes, SEEK_END with -10 gives 90, while +1 is
  // refused and leaves at_ unchanged.
  if (to < 0 || to > Size()) return AVERROR(EINVAL);
  at_ = static_cast<size_t>(to);
  return to;
}

}  // namespace sonavel
