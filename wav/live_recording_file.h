#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace sonavel {

// The sound of a listening run kept as a 16-bit PCM WAV file that is a
// complete recording at every flush: the header's sizes are rewritten and
// the file is synced to the disk at least once per second of sound, so a
// crash, a kill or a power cut loses at most the last second.
class LiveRecordingFile {
 public:
  // A new file in `folder`, named after the local time `start`
  // (sonavel-2026-12-18-143502.wav; -2, -3, ... when that name is taken:
  // an existing file is never replaced). Null with `error` set when it
  // cannot be made.
  static std::unique_ptr<LiveRecordingFile> Create(const std::string& folder, int rate,
                                                   int channels, std::time_t start,
                                                   std::string& error);
  // The file's name for `start`, the `copy`th of that second (1: no suffix).
  static std::string FileName(std::time_t start, int copy);

  ~LiveRecordingFile();  // closes the file, flushed when Close was not called
  LiveRecordingFile(const LiveRecordingFile&) = delete;
  LiveRecordingFile& operator=(const LiveRecordingFile&) = delete;

  // Adds interleaved frames and flushes when a second of sound has come
  // since the last flush. False with Error() set when the file cannot take
  // them (a full disk, or the 4 GiB that a WAV file can hold).
  bool Append(const int16_t* interleaved, int64_t frames);
  // Writes the sizes into the header and syncs the file.
  bool Flush();
  // The last flush, then the file is closed.
  bool Close();

  const std::string& Path() const { return path_; }
  int64_t Frames() const { return frames_; }
  const std::string& Error() const { return error_; }

 private:
  LiveRecordingFile(int fd, std::string path, int rate, int channels);
  bool Fail(const std::string& what);

  int fd_;
  std::string path_;
  int rate_, channels_;
  int64_t frames_ = 0;
  int64_t flushed_frames_ = 0;
  std::vector<uint8_t> bytes_;  // the little-endian samples of one Append
  std::string error_;
};

}  // namespace sonavel
