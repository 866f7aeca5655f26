#include "wav/riff_walk.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include "controls/errors.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

// The reader's 32-bit fields are signed: a size of 2 GiB or more reads as
// negative, and the German run-time library stops at it. That stays for
// files the store holds whole; a longer file is judged by what it holds. The
// RIFF length comes before the layout is known: a file with more bytes than
// 700000 frames of one byte counts as longer.
constexpr uint64_t kStoreBytesAtLeast = uint64_t{kMaxSamples};

uint32_t UDWord(const uint8_t* b) { return b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24; }

int32_t Saturated(int64_t value) {
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

std::string Filled(std::string text, const std::string& key, const std::string& value) {
  const size_t at = text.find(key);
  if (at != std::string::npos) text.replace(at, key.size(), value);
  return text;
}

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// A chunk id as text a user can read: unprintable bytes become '?'.
std::string Printable(const std::string& id) {
  std::string text = id;
  for (char& c : text)
    if (c < ' ' || c > '~') c = '?';
  return text;
}

class RiffWalk {
 public:
  RiffWalk(AnalysisState& s, const Edition& ed, ByteSource& src, LoadObserver& observer,
           bool streams_to_end)
      : s_(s), ed_(ed), src_(src), observer_(observer), streams_to_end_(streams_to_end) {}

  WavLayout Walk();

 private:
  // One read step of n bytes; its bytes, or the end-of-file error.
  const uint8_t* Step(size_t n) { return TakeStep(src_, n, ed_.ReadBeyondEnd); }
  void SkipBytes(int64_t n) {
    if (n > 0) SkipStep(src_, static_cast<uint64_t>(n), ed_.ReadBeyondEnd);
  }
  // A chunk of odd length is followed by a pad byte, which belongs to it.
  void SkipChunk(int32_t length) {
    if (length > 0) SkipBytes(int64_t{length} + (length & 1));
  }
  int32_t ReadDWord();
  int32_t ReadRiffLength();
  void ReadDataSize(WavLayout& layout);
  void CheckRecorderValues() const;
  void ReadChunkId(std::string& id) { id.assign(reinterpret_cast<const char*>(Step(4)), 4); }
  void ReadChunkHeader(std::string& id, int32_t& length) {
    ReadChunkId(id);
    length = ReadDWord();
  }
  void CheckContainer();
  void FindFmtChunk();
  void SkipFmtRest();
  SampleFormat CheckedFormat();
  [[noreturn]] void Refuse(const std::string& what) const {
    throw SonavelError(ed_.UnsupportedFormat + ": " + what);
  }

  AnalysisState& s_;
  const Edition& ed_;
  ByteSource& src_;
  LoadObserver& observer_;
  const bool streams_to_end_;

  uint16_t format_tag_ = 0;
  uint16_t channel_count_ = 0;
  uint16_t block_align_ = 0;
  uint16_t bits_per_sample_ = 0;
  std::array<uint8_t, kFmtExtraKept> fmt_extra_{};
  size_t fmt_extra_size_ = 0;
};

int32_t RiffWalk::ReadDWord() {
  const uint8_t* b = Step(4);
  if (ed_.DWordOverflowIsError && b[3] > 127) throw SonavelError(ed_.IntegerOverflow);
  return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24);
}

// The RIFF length is never used; in a file beyond the store its top bit is
// no overflow.
int32_t RiffWalk::ReadRiffLength() {
  const std::optional<uint64_t> left = src_.Remaining();
  if (!streams_to_end_ && (!left || *left <= kStoreBytesAtLeast)) return ReadDWord();
  return static_cast<int32_t>(UDWord(Step(4)));
}

// The data size, and the frames to read. A file the store holds whole keeps
// the reader's rules. Beyond, the size is unsigned; and where it says more
// than the file holds (a stream's 0xFFFFFFFF or 0x7FFFFFFF, or a file cut
// short), the file is read to its end with a warning.
void RiffWalk::ReadDataSize(WavLayout& layout) {
  // The bytes after the size's own four.
  std::optional<uint64_t> left = src_.Remaining();
  if (left) left = *left >= 4 ? *left - 4 : 0;
  const bool beyond_store =
      left && layout.frame_bytes > 0 && *left / layout.frame_bytes > uint64_t{kMaxSamples};
  const uint8_t* peek = src_.Buffered().size() >= 4 ? src_.Buffered().data() : nullptr;
  const bool stream = streams_to_end_ && left && layout.frame_bytes > 0 && peek != nullptr &&
                      UDWord(peek) >= 0x7FFFFFFFu && UDWord(peek) > *left;
  if (!beyond_store && !stream) {
    s_.ChunkSize = ReadDWord();
    s_.DataSize = s_.ChunkSize;
    if (s_.BlockAlign == 0) throw SonavelError(ed_.ZeroBlockAlign);
    s_.FrameTotal = s_.DataSize / s_.BlockAlign;
    layout.frames = std::max(s_.FrameTotal, 0);
    return;
  }
  const uint32_t stated = UDWord(Step(4));
  s_.ChunkSize = s_.DataSize = Saturated(stated);
  if (s_.BlockAlign == 0) throw SonavelError(ed_.ZeroBlockAlign);
  const int64_t frames_there = static_cast<int64_t>(*left / layout.frame_bytes);
  int64_t stated_frames = stated / s_.BlockAlign;
  layout.frames = stated_frames;
  if (stated > *left) {
    layout.frames = frames_there;
    // A stream's size says nothing; a file cut short keeps the length it had.
    if (stated >= 0x7FFFFFFFu) stated_frames = frames_there;
    layout.size_warning = Filled(Filled(ed_.HeaderSizeWrong, "{stated}", std::to_string(stated)),
                                 "{found}", std::to_string(frames_there));
  }
  s_.FrameTotal = Saturated(stated_frames);
}

// A header no recorder writes gives samples without meaning.
void RiffWalk::CheckRecorderValues() const {
  if (channel_count_ == 0) throw SonavelError(ed_.NoChannels);
  if (s_.SampleRate < 1000 || s_.SampleRate > 768000)
    throw SonavelError(
        Filled(ed_.RateOutOfRange, "{rate}", std::to_string(static_cast<uint32_t>(s_.SampleRate))));
}

// Files that are not little-endian RIFF WAVE files are named for what they
// are before any of their numbers is read as a WAV header's.
void RiffWalk::CheckContainer() {
  ReadChunkId(s_.ChunkId);
  if (s_.ChunkId == "RF64") Refuse(ed_.Rf64Container);
  if (s_.ChunkId == "RIFX") Refuse(ed_.RifxContainer);
  if (s_.ChunkId != "RIFF") throw SonavelError(ed_.NotAWavFile);
  s_.ChunkSize = ReadRiffLength();
  std::string form(reinterpret_cast<const char*>(Step(4)), 4);
  if (form != "WAVE") throw SonavelError(ed_.NotAWavFile + " (RIFF '" + Printable(form) + "')");
}

// Some recorders put a JUNK, bext or LIST chunk before the format chunk.
void RiffWalk::FindFmtChunk() {
  for (;;) {
    ReadChunkHeader(s_.ChunkId, s_.FmtSize);
    if (s_.ChunkId == "fmt ") return;
    if (s_.ChunkId == "data") Refuse(ed_.NoFmtChunk);
    SkipChunk(s_.FmtSize);
  }
}

// The fmt chunk's bytes after its first 16: kept as far as an extensible
// format needs them, then dropped with the chunk's pad byte.
void RiffWalk::SkipFmtRest() {
  int64_t rest = int64_t{s_.FmtSize} - 16;
  if (rest <= 0) return;
  fmt_extra_size_ = static_cast<size_t>(std::min<int64_t>(rest, kFmtExtraKept));
  for (size_t i = 0; i < fmt_extra_size_; ++i) fmt_extra_[i] = Step(1)[0];
  SkipBytes(rest - static_cast<int64_t>(fmt_extra_size_) + (s_.FmtSize & 1));
}

SampleFormat RiffWalk::CheckedFormat() {
  uint16_t tag = format_tag_;
  if (tag == kTagExtensible) tag = ExtensibleTag(fmt_extra_.data(), fmt_extra_size_).value_or(tag);
  if (tag != kTagPcm && tag != kTagFloat) {
    std::string name = FormatTagName(tag);
    Refuse(ed_.FormatTagWord + " " + Hex4(tag) + (name.empty() ? "" : " (" + name + ")"));
  }
  std::optional<SampleFormat> format = SampleFormatOf(tag, bits_per_sample_);
  if (!format) {
    Refuse(std::to_string(bits_per_sample_) + " " + ed_.BitsPerSampleWord + " (" +
           ed_.FormatTagWord + " " + Hex4(tag) + ")");
  }
  format_tag_ = tag;
  return *format;
}

WavLayout RiffWalk::Walk() {
  CheckContainer();
  FindFmtChunk();

  const uint8_t* b = Step(4);
  format_tag_ = static_cast<uint16_t>(b[0] | b[1] << 8);
  channel_count_ = static_cast<uint16_t>(b[2] | b[3] << 8);
  s_.Channels = b[2];

  s_.SampleRate = ReadDWord();
  observer_.StatusText(1, std::to_string(s_.SampleRate) + " Hz Samplerate");
  ReadDWord();  // byte rate

  b = Step(4);
  s_.BlockAlign = b[0];
  block_align_ = static_cast<uint16_t>(b[0] | b[1] << 8);
  s_.BitsPerSample = b[2];
  bits_per_sample_ = static_cast<uint16_t>(b[2] | b[3] << 8);

  SkipFmtRest();
  WavLayout layout;
  layout.format = CheckedFormat();
  layout.channels = channel_count_;
  layout.format_name = std::string(format_tag_ == kTagFloat ? "IEEE float " : "PCM ") +
                       std::to_string(bits_per_sample_) + "-bit";

  // Frames lie BlockAlign bytes apart where it holds every channel's sample,
  // and each sample then has an equal share of the frame: 24-bit samples in
  // 4-byte containers, say, with the value in the low three bytes. A channel
  // count below 2 reads as one channel.
  const size_t channels = std::max<size_t>(channel_count_, 1);
  const size_t sample_bytes = static_cast<size_t>(layout.format.bytes);
  layout.frame_bytes = std::max<size_t>(channels * sample_bytes, block_align_);
  layout.channel_bytes = std::max<size_t>(sample_bytes, layout.frame_bytes / channels);

  // Walk the chunks up to "data".
  for (;;) {
    ReadChunkId(s_.ChunkId);
    if (s_.ChunkId == "data") break;
    s_.ChunkSize = ReadDWord();
    SkipChunk(s_.ChunkSize);
  }
  ReadDataSize(layout);

  observer_.StatusText(2, std::to_string(s_.FrameTotal) + " Samples");
  if (s_.SampleRate == 0) throw SonavelError(ed_.ZeroSampleRate);
  CheckRecorderValues();
  observer_.StatusText(3, DurationText(s_.FrameTotal, s_.SampleRate));
  return layout;
}

}  // namespace

WavLayout WalkRiff(AnalysisState& s, const Edition& edition, ByteSource& source,
                   LoadObserver& observer, bool streams_to_end) {
  return RiffWalk(s, edition, source, observer, streams_to_end).Walk();
}

}  // namespace sonavel
