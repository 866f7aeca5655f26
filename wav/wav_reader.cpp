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
#include "wav/regular_file.h"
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
  void Progress(double done) override { next_.Progress(done); }

 private:
  LoadObserver& next_;
  LoadResult& result_;
};

// Reads one frame that is split across blocks or cut off by the end of the
// file, one read step per sample: its first two channels' samples into
// `frame`. At the end of the file: the error `at_end`, or false without one.
bool ReadSplitFrame(ByteSource& src, const WavLayout& layout, bool stereo, uint8_t* frame,
                    const std::string* at_end) {
  auto step = [&](size_t n) { return at_end ? TakeStep(src, n, *at_end) : src.Take(n); };
  auto skip = [&](size_t n) {
    if (at_end) {
      SkipStep(src, n, *at_end);
      return true;
    }
    return src.Skip(n);
  };
  const size_t bytes = static_cast<size_t>(layout.format.bytes);
  const uint8_t* sample = step(bytes);
  if (sample == nullptr) return false;
  std::memcpy(frame, sample, bytes);
  size_t taken = bytes;
  if (stereo) {
    if (!skip(layout.channel_bytes - bytes) || (sample = step(bytes)) == nullptr) return false;
    std::memcpy(frame + bytes, sample, bytes);
    taken = layout.channel_bytes + bytes;
  }
  return skip(layout.frame_bytes - taken);
}

// Fills the store with the first frames and keeps every frame at full
// precision. A file that ends inside the store's part is an error; after it,
// the recording is kept as far as the file goes.
void ReadSamples(AnalysisState& s, const Edition& ed, ByteSource& src, const WavLayout& layout,
                 LoadObserver& observer) {
  constexpr int64_t kProgressFrames = 1 << 18;
  const bool stereo = layout.channels >= 2;
  const SampleFormat format = layout.format;
  const size_t bytes = static_cast<size_t>(format.bytes);
  s.Recording.Reset(stereo ? 2 : 1, s.SampleRate, PrecisionOf(format));
  const int64_t total = layout.frames;
  SampleStoreWriter store(s, observer, stereo, total);
  int64_t read = 0;
  int64_t reported = 0;
  while (read < total) {
    const bool in_store = store.Wanted() > 0;
    const int64_t wanted = in_store ? store.Wanted() : total - read;
    // Whole frames already in the buffer are taken in one sweep.
    std::span<const uint8_t> ready = src.Buffered();
    // At most a progress step at a time, so that a long load reports evenly.
    const auto frames = static_cast<int32_t>(std::min<int64_t>(
        {static_cast<int64_t>(ready.size() / layout.frame_bytes), wanted, kProgressFrames}));
    if (frames > 0) {
      if (in_store)
        store.PutEncoded(ready.data(), frames, layout.frame_bytes, layout.channel_bytes, format);
      KeepEncoded(s.Recording, ready.data(), frames, layout.frame_bytes, layout.channel_bytes,
                  format);
      src.Advance(static_cast<size_t>(frames) * layout.frame_bytes);
      read += frames;
    } else {
      uint8_t frame[2 * 8];
      if (!ReadSplitFrame(src, layout, stereo, frame, in_store ? &ed.ReadBeyondEnd : nullptr))
        break;
      if (in_store) store.PutEncoded(frame, 1, bytes, bytes, format);
      KeepEncoded(s.Recording, frame, 1, bytes, bytes, format);
      ++read;
    }
    if (read - reported >= kProgressFrames) {
      reported = read;
      observer.Progress(static_cast<double>(read) / static_cast<double>(total));
    }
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

}  // namespace

std::optional<std::string> WavOpenProblem(const std::string& path) {
  int error = 0;
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return OpenErrorText(error);
  ::close(fd);
  return std::nullopt;
}

LoadResult ReadWavefile(AnalysisState& state, const Edition& edition, ByteSource& source,
                        LoadObserver& observer, bool streams_to_end) {
  state.DataLoaded = true;
  state.SampleCount = 0;  // no sample of an earlier file counts from here on
  state.Recording.Reset(1, 0, RecordingSamples::Precision::Int16);
  state.PartStart = 0;
  LoadResult result;
  RecordingObserver recording(observer, result);
  const WavLayout layout = WalkRiff(state, edition, source, recording, streams_to_end);
  ReadSamples(state, edition, source, layout, recording);
  if (state.AutoHop) state.HopUnits = Optimum(state);
  result.format = layout.format_name;
  result.warning = layout.size_warning;
  result.channels = layout.channels;
  result.sample_rate = state.SampleRate;
  result.frame_total = state.FrameTotal;
  result.sample_count = state.SampleCount;
  return result;
}

LoadResult OpenWavefile(AnalysisState& state, const Edition& edition, LoadObserver& observer,
                        bool streams_to_end) {
  state.DataLoaded = true;
  state.SampleCount = 0;
  state.Recording.Reset(1, 0, RecordingSamples::Precision::Int16);
  state.PartStart = 0;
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
  LoadResult result = ReadWavefile(state, edition, source, observer, streams_to_end);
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
