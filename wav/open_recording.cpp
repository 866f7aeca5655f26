/*
 * Chooses the reader for a recording from its first bytes and runs the load. SniffFile opens the
 * file just for this look and SniffRecording walks the RIFF chunks up to the format tag. PCM and
 * float WAV then go to the WAV reader and the rest to the decoder, with the WAV reader as fallback
 * for the error message of a WAV file that gave no frames.
 */
#include "wav/open_recording.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "controls/errors.h"
#include "wav/regular_file.h"
#include "wav/sample_format.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

bool Is(const uint8_t* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

// The top byte is widened to unsigned first, since as an int a value of 128 or more would be
// shifted into the sign bit.
uint32_t DWord(const uint8_t* b) { return b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24; }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// Consumes head as it goes, so the reader chosen afterwards has to start again from the beginning
// of the file.
RecordingKind SniffRecording(ByteSource& head) {
  const uint8_t* b = head.Take(4);
  if (b == nullptr) return RecordingKind::Other;
  // Big-endian WAV is refused by name: decoders read it as noise.
  if (Is(b, "RIFX")) return RecordingKind::PcmWav;
  if (Is(b, "RF64")) return RecordingKind::OtherWav;
  if (!Is(b, "RIFF")) return RecordingKind::Other;
  // From here on a header cut short is the WAV reader's to report.
  if (!head.Skip(4) || (b = head.Take(4)) == nullptr) return RecordingKind::PcmWav;
  if (!Is(b, "WAVE")) return RecordingKind::OtherWav;
  for (;;) {
    if ((b = head.Take(8)) == nullptr) return RecordingKind::PcmWav;
    const uint32_t length = DWord(b + 4);
    if (Is(b, "data")) return RecordingKind::PcmWav;  // the reader names the missing fmt chunk
    if (!Is(b, "fmt ")) {
      // Chunks are padded to an even length: one of 5 bytes takes 6. The 64-bit sum keeps a length
      // of 0xFFFFFFFF from wrapping round to 0.
      if (!head.Skip(uint64_t{length} + (length & 1))) return RecordingKind::PcmWav;
      continue;
    }
    if ((b = head.Take(2)) == nullptr) return RecordingKind::PcmWav;
    uint16_t tag = static_cast<uint16_t>(b[0] | b[1] << 8);
    if (tag == kTagExtensible) {
      uint8_t extra[kFmtExtraKept];
      // The 2 tag bytes are already taken, so skipping 14 passes the 16 basic fmt bytes and lands
      // on the extension that holds the real coding.
      bool complete = length >= 16 + kFmtExtraKept && head.Skip(14);
      for (size_t i = 0; complete && i < kFmtExtraKept; ++i) {
        const uint8_t* byte = head.Take(1);
        if (byte == nullptr)
          complete = false;
        else
          extra[i] = *byte;
      }
      if (!complete) return RecordingKind::PcmWav;
      const std::optional<uint16_t> sub = ExtensibleTag(extra, kFmtExtraKept);
      if (!sub) return RecordingKind::OtherWav;
      tag = *sub;
    }
    return tag == kTagPcm || tag == kTagFloat ? RecordingKind::PcmWav : RecordingKind::OtherWav;
  }
}

namespace {

RecordingKind SniffFile(const std::string& path) {
  int error = 0;
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) throw SonavelError(OpenErrorText(error));
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
  // fdopen takes over the descriptor only when it succeeds; otherwise it must be closed here.
  if (!file) {
    ::close(fd);
    throw SonavelError(std::strerror(errno));
  }
  FileByteSource head(file.get());
  return SniffRecording(head);
}

}  // namespace

LoadResult OpenRecording(AnalysisState& state, const Edition& edition, LoadObserver& observer,
                         RecordingDecoder* other_formats) {
  const RecordingKind kind = SniffFile(state.FileName);
  // Without a decoder the WAV reader gets every file, so its errors also cover formats it does not
  // know.
  if (kind == RecordingKind::PcmWav || other_formats == nullptr)
    return OpenWavefile(state, edition, observer, true);
  try {
    LoadResult result = other_formats->Decode(state, edition, observer);
    if (state.AutoHop) state.HopUnits = Optimum(state);
    return result;
  } catch (const RecordingTooLongError&) {
    // Caught ahead of the general handler, so a recording that is too long never falls back to the
    // WAV reader.
    throw;
  } catch (const SonavelError&) {
    // A WAV file that no decoder reads at all is named as the WAV reader names it.
    if (kind == RecordingKind::OtherWav && state.Recording.Frames() == 0)
      return OpenWavefile(state, edition, observer, true);
    throw;
  }
}

}  // namespace sonavel
