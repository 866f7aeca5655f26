#include "wav/wav_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "controls/errors.h"
#include "controls/number_format.h"
#include "wav/riff_walk.h"
#include "wav/sample_store.h"

namespace sonavel {
namespace {

// Passes the status texts on and keeps them for the result.
class RecordingObserver : public LoadObserver {
 public:
  RecordingObserver(LoadObserver& next, LoadResult& result) : next_(next), result_(result) {}
  void StatusText(int panel, const std::string& text) override {
    result_.status[panel] = text;
    next_.StatusText(panel, text);
  }
  void ChannelsKnown(bool stereo) override { next_.ChannelsKnown(stereo); }

 private:
  LoadObserver& next_;
  LoadResult& result_;
};

void ReadSamples(AnalysisState& s, const Edition& ed, ByteSource& src, const WavLayout& layout,
                 LoadObserver& observer) {
  const bool stereo = layout.channels >= 2;
  const SampleFormat format = layout.format;
  SampleStoreWriter store(s, observer, stereo, s.FrameTotal);
  while (store.Wanted() > 0) {
    // Whole frames already in the buffer are stored in one sweep.
    std::span<const uint8_t> ready = src.Buffered();
    const int32_t frames =
        static_cast<int32_t>(std::min<size_t>(ready.size() / layout.frame_bytes, store.Wanted()));
    if (frames > 0) {
      store.PutEncoded(ready.data(), frames, layout.frame_bytes, layout.channel_bytes, format);
      src.Advance(static_cast<size_t>(frames) * layout.frame_bytes);
      continue;
    }
    // One read step per sample: a frame split across blocks, or one cut off
    // by the end of the file.
    auto step = [&](size_t n) { return TakeStep(src, n, ed.ReadBeyondEnd); };
    auto skip = [&](size_t n) { SkipStep(src, n, ed.ReadBeyondEnd); };
    const size_t bytes = static_cast<size_t>(format.bytes);
    uint8_t frame[2 * 8];
    std::memcpy(frame, step(bytes), bytes);
    size_t taken = bytes;
    if (stereo) {
      skip(layout.channel_bytes - bytes);
      std::memcpy(frame + bytes, step(bytes), bytes);
      taken = layout.channel_bytes + bytes;
    }
    skip(layout.frame_bytes - taken);
    store.PutEncoded(frame, 1, bytes, bytes, format);
  }
}

// Closes the file on every way out of the load.
struct FileCloser {
  AnalysisState& state;
  ~FileCloser() {
    if (state.WavFile != nullptr) std::fclose(state.WavFile);
    state.WavFile = nullptr;
  }
};

constexpr int kNotRegularFile = -1;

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

}  // namespace

std::optional<std::string> WavOpenProblem(const std::string& path) {
  int error = 0;
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return OpenErrorText(error);
  ::close(fd);
  return std::nullopt;
}

LoadResult ReadWavefile(AnalysisState& state, const Edition& edition, ByteSource& source,
                        LoadObserver& observer) {
  state.DataLoaded = true;
  state.SampleCount = 0;  // no sample of an earlier file counts from here on
  LoadResult result;
  RecordingObserver recording(observer, result);
  const WavLayout layout = WalkRiff(state, edition, source, recording);
  ReadSamples(state, edition, source, layout, recording);
  if (state.AutoHop) state.HopUnits = Optimum(state);
  result.format = layout.format_name;
  result.channels = layout.channels;
  result.sample_rate = state.SampleRate;
  result.frame_total = state.FrameTotal;
  result.sample_count = state.SampleCount;
  return result;
}

LoadResult OpenWavefile(AnalysisState& state, const Edition& edition, LoadObserver& observer) {
  state.DataLoaded = true;
  state.SampleCount = 0;
  int error = 0;
  const int fd = OpenRegularFile(state.FileName, error);
  if (fd < 0) throw SonavelError(OpenErrorText(error));
  state.WavFile = ::fdopen(fd, "rb");
  if (state.WavFile == nullptr) {
    error = errno;
    ::close(fd);
    throw SonavelError(std::strerror(error));
  }
  FileCloser closer{state};
  FileByteSource source(state.WavFile);
  LoadResult result = ReadWavefile(state, edition, source, observer);
  std::FILE* file = state.WavFile;
  state.WavFile = nullptr;
  if (std::fclose(file) != 0) throw SonavelError(std::strerror(errno));
  return result;
}

int32_t Optimum(const AnalysisState& state) { return Optimum(state, state.GraphicMode); }

int32_t Optimum(const AnalysisState& state, int32_t graphic_mode) {
  // A recording longer than the store is analysed over the frames stored.
  const int32_t frames = std::min(state.FrameTotal, kMaxSamples);
  int64_t divisor = 0;
  switch (graphic_mode) {
    case 1:
      divisor = 400;
      break;
    case 2:
      divisor = 800;
      break;
    case 3:
      divisor = 200;
      break;
    default:
      return frames / 800;
  }
  // In 64 bits: FrameTotal can be as low as -2^31.
  return static_cast<int32_t>((int64_t{frames} - state.FftLast) / divisor);
}

std::string DurationText(int32_t frame_total, int32_t sample_rate) {
  return FormatFixed(static_cast<double>(frame_total) / sample_rate, 1, 4) + " s";
}

}  // namespace sonavel
