#pragma once

#include <cstdint>
#include <span>

namespace sonavel {

// Where the demuxer's bytes come from: the one file the user chose, already
// open, or bytes in memory. FFmpeg reads and seeks through these and opens
// nothing itself.
class DemuxerInput {
 public:
  virtual ~DemuxerInput() = default;
  // Up to `size` bytes; AVERROR_EOF at the end, another AVERROR on failure.
  virtual int Read(uint8_t* buffer, int size) = 0;
  // Like lseek; the new position or an AVERROR.
  virtual int64_t Seek(int64_t offset, int whence) = 0;
  virtual int64_t Size() = 0;
};

// Owns the descriptor and closes it.
class FileDemuxerInput : public DemuxerInput {
 public:
  explicit FileDemuxerInput(int fd) : fd_(fd) {}
  ~FileDemuxerInput() override;
  FileDemuxerInput(const FileDemuxerInput&) = delete;
  FileDemuxerInput& operator=(const FileDemuxerInput&) = delete;
  int Read(uint8_t* buffer, int size) override;
  int64_t Seek(int64_t offset, int whence) override;
  int64_t Size() override;

 private:
  int fd_;
};

class MemoryDemuxerInput : public DemuxerInput {
 public:
  explicit MemoryDemuxerInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int Read(uint8_t* buffer, int size) override;
  int64_t Seek(int64_t offset, int whence) override;
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace sonavel
