#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sonavel {

// Bytes read strictly front to back, from a file in blocks or from memory.
// The reader asks for whole read steps; a step that runs past the end fails.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The next n contiguous bytes (n at most kMaxStep), or nullptr when the
  // source ends before n bytes; the bytes that did remain are consumed.
  const uint8_t* Take(size_t n) {
    if (static_cast<size_t>(end_ - next_) >= n || Fill(n)) {
      const uint8_t* step = next_;
      next_ += n;
      return step;
    }
    next_ = end_;
    return nullptr;
  }

  // Drops n bytes; false when the source ends first.
  bool Skip(uint64_t n);

  // The bytes ready without another read, for loops that decode many steps.
  std::span<const uint8_t> Buffered() const { return {next_, end_}; }
  void Advance(size_t n) { next_ += n; }

  // Bytes left to read, when the source knows: a header's sizes are judged
  // against what the file really holds.
  virtual std::optional<uint64_t> Remaining() const { return std::nullopt; }

  static constexpr size_t kMaxStep = 16;

 protected:
  // Makes at least n bytes ready; false at the end of the source. Throws
  // SonavelError when reading fails.
  virtual bool Fill(size_t n) = 0;

  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
};

// One read step of n bytes, or SonavelError(at_end) when the source ends first.
const uint8_t* TakeStep(ByteSource& source, size_t n, const std::string& at_end);
// Drops n bytes, or throws SonavelError(at_end) when the source ends first.
void SkipStep(ByteSource& source, uint64_t n, const std::string& at_end);

// A byte span in memory: tests and fuzzers read WAV files without a disk.
class SpanByteSource : public ByteSource {
 public:
  explicit SpanByteSource(std::span<const uint8_t> bytes);
  std::optional<uint64_t> Remaining() const override { return static_cast<uint64_t>(end_ - next_); }

 protected:
  bool Fill(size_t) override { return false; }
};

// An open file, read in blocks. It does not own the FILE.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(std::FILE* file);
  std::optional<uint64_t> Remaining() const override;

 protected:
  bool Fill(size_t n) override;

 private:
  std::FILE* file_;
  std::vector<uint8_t> block_;
};

}  // namespace sonavel
