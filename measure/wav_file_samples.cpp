/*
 * Serves a WAV file's samples from disk, decoding them when asked. Open lets the WAV reader's
 * header walk find the layout, then keeps the descriptor, data offset and frame sizes from which
 * ReadChannel computes its positions. Open answers null for a file it does not take, whereas a
 * failed read later throws SonavelError.
 */
#include "measure/wav_file_samples.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controls/errors.h"
#include "state/analysis_state.h"
#include "wav/byte_source.h"
#include "wav/open_recording.h"
#include "wav/regular_file.h"
#include "wav/riff_walk.h"
#include "wav/sample_format.h"

namespace sonavel {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// One sample as the WAV reader keeps it, read back as the measurement reads it.
float SampleValue(const uint8_t* sample, SampleFormat format) {
  if (format.encoding != SampleEncoding::Integer)
    return static_cast<float>(DecodeFloatSample(sample, format));
  // The same scale as SoundRing::Append: 16384 reads as 0.5, -32768 as -1.
  if (format.bytes <= 2) return DecodeInt16Sample(sample, format.bytes) / 32768.0f;
  return static_cast<float>(DecodeIntegerFraction(sample, format.bytes));
}

}  // namespace

std::unique_ptr<WavFileSamples> WavFileSamples::Open(const std::string& path,
                                                     const Edition& edition) {
  int error = 0;
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return nullptr;
  std::unique_ptr<WavFileSamples> samples(new WavFileSamples);
  // Owned by the object from here on, so each early return below closes it through the destructor.
  samples->fd_ = fd;
  // The header through the reader's own walk, from a stream of its own.
  const int walk_fd = ::dup(fd);
  // The duplicate shares its file position with fd, which the walk moves; pread takes its own
  // offset and is not affected.
  if (walk_fd < 0) return nullptr;
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(walk_fd, "rb"));
  // The stream takes over the descriptor only on success, so here it is closed by hand.
  if (!file) {
    ::close(walk_fd);
    return nullptr;
  }
  try {
    {
      FileByteSource head(file.get());
      if (SniffRecording(head) != RecordingKind::PcmWav) return nullptr;
    }
    // The sniff has read from the stream, so the walk needs it back at the first byte.
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
    FileByteSource source(file.get());
    const std::unique_ptr<AnalysisState> state = NewAnalysisState();
    LoadObserver quiet;
    const WavLayout layout = WalkRiff(*state, edition, source, quiet, true);
    const off_t at = ::ftello(file.get());
    struct stat info {};
    if (at < 0 || ::fstat(fd, &info) != 0 || state->FrameTotal <= 0 || state->SampleRate <= 0 ||
        layout.frame_bytes == 0)
      return nullptr;
    // The source reads ahead of the walk: with the stream at 4096 and 4052 bytes still buffered,
    // the data starts at 44.
    samples->data_offset_ =
        static_cast<int64_t>(at) - static_cast<int64_t>(source.Buffered().size());
    // The division drops a partial last frame; bytes after the counted frames do no harm.
    const int64_t whole_frames = (static_cast<int64_t>(info.st_size) - samples->data_offset_) /
                                 static_cast<int64_t>(layout.frame_bytes);
    // A file cut short is the reader's to judge.
    if (whole_frames < state->FrameTotal) return nullptr;
    samples->frames_ = state->FrameTotal;
    samples->rate_ = state->SampleRate;
    samples->frame_bytes_ = layout.frame_bytes;
    samples->channel_bytes_ = layout.channel_bytes;
    // Of more than two channels the first two are offered, while frame_bytes_ still steps over
    // them all.
    samples->stereo_ = layout.channels >= 2;
    samples->format_ = layout.format;
  } catch (const SonavelError&) {
    return nullptr;
  }
  return samples;
}

WavFileSamples::~WavFileSamples() {
  if (fd_ >= 0) ::close(fd_);
}

void WavFileSamples::ReadChannel(int channel, int64_t first, int64_t count, float* out) const {
  // Zeroed first, so that frames before the start or past the end read as silence.
  std::fill(out, out + count, 0.0f);
  const int64_t from = std::max<int64_t>(first, 0);
  const int64_t to = std::min(first + count, frames_);
  constexpr int64_t kChunkFrames = 4096;
  std::vector<uint8_t> bytes;
  for (int64_t at = from; at < to; at += kChunkFrames) {
    const int64_t n = std::min(kChunkFrames, to - at);
    bytes.resize(static_cast<size_t>(n) * frame_bytes_);
    size_t done = 0;
    // pread may return fewer bytes than asked, so the rest is asked for again. An interrupted call
    // is repeated; a return of 0 means the file has shrunk since Open, and throws.
    while (done < bytes.size()) {
      const ssize_t got = ::pread(
          fd_, bytes.data() + done, bytes.size() - done,
          data_offset_ + at * static_cast<int64_t>(frame_bytes_) + static_cast<int64_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw SonavelError(got < 0 ? std::strerror(errno) : "the file ends early");
      done += static_cast<size_t>(got);
    }
    float* span = out + (at - first);
    // In 16-bit stereo the second channel of frame i lies at byte 4i + 2 of the chunk.
    const size_t skip = static_cast<size_t>(channel) * channel_bytes_;
    for (int64_t i = 0; i < n; ++i)
      span[i] = SampleValue(&bytes[static_cast<size_t>(i) * frame_bytes_ + skip], format_);
  }
}

}  // namespace sonavel
