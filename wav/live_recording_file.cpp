/*
 * Writes a growing 16-bit WAV file whose header is brought up to date at intervals. Create makes
 * the file with an empty header, Append puts samples behind those already counted, and Flush syncs
 * them and then rewrites the header at offset 0. All writes name their own offset, so header and
 * samples never disturb each other's position. Failures return false and leave their text in
 * error_, which stays set until Close reports it.
 */
#include "wav/live_recording_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sonavel {
namespace {

// The RIFF and WAVE part takes 12 bytes, the fmt chunk 24 and the data chunk's tag and size 8.
constexpr int64_t kHeaderBytes = 44;
// The RIFF size field counts the file less its first 8 bytes in 32 bits.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFLL - (kHeaderBytes - 8);

// Keeps the low 16 bits, so a negative sample cast to uint16_t goes out in two's complement.
void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

// The sizes follow from data_bytes: one second of stereo at 48000 Hz is 192000 bytes, which gives
// a RIFF size of 192036.
std::array<uint8_t, kHeaderBytes> Header(int rate, int channels, int64_t data_bytes) {
  std::array<uint8_t, kHeaderBytes> h{};
  std::memcpy(h.data(), "RIFF", 4);
  Put32(h.data() + 4, static_cast<uint32_t>(data_bytes + kHeaderBytes - 8));
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  Put32(h.data() + 16, 16);
  Put16(h.data() + 20, 1);  // PCM
  Put16(h.data() + 22, static_cast<uint32_t>(channels));
  Put32(h.data() + 24, static_cast<uint32_t>(rate));
  Put32(h.data() + 28, static_cast<uint32_t>(rate * channels * 2));
  Put16(h.data() + 32, static_cast<uint32_t>(channels * 2));
  Put16(h.data() + 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  Put32(h.data() + 40, static_cast<uint32_t>(data_bytes));
  return h;
}

// pwrite may take just part of the bytes or be interrupted by a signal, so the loop goes on from
// where it stopped. On false, errno is left for the caller to turn into a message.
bool WriteAll(int fd, const uint8_t* bytes, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t written = pwrite(fd, bytes, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
  return true;
}

}  // namespace

std::string LiveRecordingFile::FileName(std::time_t start, int copy) {
  std::tm local{};
  localtime_r(&start, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  return std::string("sonavel-") + stamp + (copy > 1 ? "-" + std::to_string(copy) : "") + ".wav";
}

std::unique_ptr<LiveRecordingFile> LiveRecordingFile::Create(const std::string& folder, int rate,
                                                             int channels, std::time_t start,
                                                             std::string& error) {
  for (int copy = 1;; ++copy) {
    const std::string path = (std::filesystem::path(folder) / FileName(start, copy)).string();
    // O_EXCL: a name taken by another run, even at this moment, is never reused.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only a taken name moves on to the next suffix, up to 10000; any other error would come back
    // for every name and ends the search.
    if (fd < 0 && errno == EEXIST && copy < 10000) continue;
    if (fd < 0) {
      error = path + ": " + std::strerror(errno);
      return nullptr;
    }
    // From here the object owns the descriptor, so the early return below closes it through the
    // destructor.
    std::unique_ptr<LiveRecordingFile> file(new LiveRecordingFile(fd, path, rate, channels));
    // This first flush writes a header for zero frames, which makes the file a complete WAV before
    // any sound comes.
    if (!file->Flush()) {
      error = path + ": " + file->Error();
      return nullptr;
    }
    // The new name itself survives a power cut only once its folder is synced.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is no reason to give up the recording.
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return file;
  }
}

LiveRecordingFile::LiveRecordingFile(int fd, std::string path, int rate, int channels)
    : fd_(fd), path_(std::move(path)), rate_(rate), channels_(channels) {}

LiveRecordingFile::~LiveRecordingFile() { Close(); }

// Always returns false, so that a caller can record the reason and return in one statement.
bool LiveRecordingFile::Fail(const std::string& what) {
  error_ = what;
  return false;
}

bool LiveRecordingFile::Append(const int16_t* interleaved, int64_t frames) {
  if (fd_ < 0) return Fail("the recording is closed");
  const int64_t frame_bytes = 2 * channels_;
  // Tested before anything is written, so an Append that does not fit is refused whole. With
  // stereo frames of 4 bytes the last count that fits is 1073741814.
  if ((frames_ + frames) * frame_bytes > kMaxDataBytes)
    return Fail("the recording reached the 4 GiB that a WAV file can hold");
  const auto samples = static_cast<size_t>(frames * channels_);
  bytes_.resize(samples * 2);
  for (size_t i = 0; i < samples; ++i) Put16(&bytes_[2 * i], static_cast<uint16_t>(interleaved[i]));
  if (!WriteAll(fd_, bytes_.data(), bytes_.size(),
                static_cast<off_t>(kHeaderBytes + frames_ * frame_bytes)))
    return Fail(std::strerror(errno));
  // Counted only after the whole write. After a failure the next Append starts at the same offset
  // and overwrites the partial samples, and no header counts them.
  frames_ += frames;
  // At 48000 Hz with 1024 frames per call, the 47th call reaches 48128 frames and flushes.
  if (frames_ - flushed_frames_ >= rate_) return Flush();
  return true;
}

bool LiveRecordingFile::Flush() {
  if (fd_ < 0) return Fail("the recording is closed");
  // The samples reach the disk before the header that counts them, so the
  // header never names sound that a power cut could lose.
  if (fdatasync(fd_) != 0) return Fail(std::strerror(errno));
  const auto header = Header(rate_, channels_, frames_ * 2 * channels_);
  if (!WriteAll(fd_, header.data(), header.size(), 0) || fdatasync(fd_) != 0)
    return Fail(std::strerror(errno));
  flushed_frames_ = frames_;
  return true;
}

// May be called again, as the destructor does: a closed file just reports whether any error was
// recorded. An earlier failed Append makes the result false even when the last flush succeeds.
bool LiveRecordingFile::Close() {
  if (fd_ < 0) return error_.empty();
  const bool flushed = Flush();
  // The descriptor is closed even after a failed flush, but then the flush's message is kept,
  // being the first cause.
  if (close(fd_) != 0 && flushed) Fail(std::strerror(errno));
  fd_ = -1;
  return flushed && error_.empty();
}

}  // namespace sonavel
