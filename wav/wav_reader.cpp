#include "wav/wav_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "controls/errors.h"
#include "controls/number_format.h"
#include "wav/sample_format.h"

namespace sonavel {
namespace {

// The sub-format GUID of an extensible fmt chunk: the format tag in its first
// two bytes, then this fixed tail.
constexpr std::array<uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Offset of the GUID within the fmt chunk's bytes after the first 16.
constexpr size_t kSubFormatOffset = 8;
constexpr size_t kFmtExtraKept = kSubFormatOffset + 16;

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

class WavReader {
 public:
  WavReader(AnalysisState& s, WindowControls& w, const Edition& ed, ByteSource& src)
      : s_(s), w_(w), ed_(ed), src_(src) {}

  void Read();

 private:
  // One read step of n bytes; its bytes, or the end-of-file error.
  const uint8_t* Step(size_t n) {
    const uint8_t* bytes = src_.Take(n);
    if (bytes == nullptr) throw SonavelError(ed_.ReadBeyondEnd);
    return bytes;
  }
  void SkipBytes(int64_t n) {
    if (n > 0 && !src_.Skip(static_cast<uint64_t>(n))) throw SonavelError(ed_.ReadBeyondEnd);
  }
  int32_t ReadDWord();
  void ReadChunkHeader(std::string& id, int32_t& length);
  void SkipFmtRest();
  SampleFormat CheckedFormat() const;
  void ReadSamples(SampleFormat format);
  void SettleChannelChoice(bool stereo);

  AnalysisState& s_;
  WindowControls& w_;
  const Edition& ed_;
  ByteSource& src_;

  uint16_t format_tag_ = 0;
  uint16_t channel_count_ = 0;
  uint16_t bits_per_sample_ = 0;
  std::array<uint8_t, kFmtExtraKept> fmt_extra_{};
  size_t fmt_extra_size_ = 0;
};

int32_t WavReader::ReadDWord() {
  const uint8_t* b = Step(4);
  if (ed_.DWordOverflowIsError && b[3] > 127) throw SonavelError(ed_.IntegerOverflow);
  return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24);
}

void WavReader::ReadChunkHeader(std::string& id, int32_t& length) {
  const uint8_t* b = Step(4);
  id.assign(reinterpret_cast<const char*>(b), 4);
  length = ReadDWord();
}

// The fmt chunk's bytes after its first 16: kept as far as an extensible
// format needs them, then dropped. An odd-length chunk is followed by a pad
// byte in RIFF files, which is dropped with it.
void WavReader::SkipFmtRest() {
  int64_t rest = int64_t{s_.FmtSize} - 16;
  if (rest <= 0) return;
  fmt_extra_size_ = static_cast<size_t>(std::min<int64_t>(rest, kFmtExtraKept));
  for (size_t i = 0; i < fmt_extra_size_; ++i) fmt_extra_[i] = Step(1)[0];
  SkipBytes(rest - static_cast<int64_t>(fmt_extra_size_) + (s_.FmtSize & 1));
}

SampleFormat WavReader::CheckedFormat() const {
  uint16_t tag = format_tag_;
  if (tag == kTagExtensible && fmt_extra_size_ == kFmtExtraKept &&
      std::equal(kSubFormatTail.begin(), kSubFormatTail.end(),
                 fmt_extra_.begin() + kSubFormatOffset + 2)) {
    tag =
        static_cast<uint16_t>(fmt_extra_[kSubFormatOffset] | fmt_extra_[kSubFormatOffset + 1] << 8);
  }
  if (tag != kTagPcm && tag != kTagFloat) {
    std::string name = FormatTagName(tag);
    throw SonavelError(ed_.UnsupportedFormat + ": " + ed_.FormatTagWord + " " + Hex4(tag) +
                       (name.empty() ? "" : " (" + name + ")"));
  }
  std::optional<SampleFormat> format = SampleFormatOf(tag, bits_per_sample_);
  if (!format) {
    throw SonavelError(ed_.UnsupportedFormat + ": " + std::to_string(bits_per_sample_) + " " +
                       ed_.BitsPerSampleWord + " (" + ed_.FormatTagWord + " " + Hex4(tag) + ")");
  }
  return *format;
}

void WavReader::Read() {
  s_.DataLoaded = true;
  s_.SampleCount = 0;  // no sample of an earlier file counts from here on

  ReadChunkHeader(s_.ChunkId, s_.ChunkSize);  // RIFF
  Step(4);                                    // form type, normally WAVE
  ReadChunkHeader(s_.ChunkId, s_.FmtSize);    // taken as fmt, whatever its id

  const uint8_t* b = Step(4);
  format_tag_ = static_cast<uint16_t>(b[0] | b[1] << 8);
  channel_count_ = static_cast<uint16_t>(b[2] | b[3] << 8);
  s_.Channels = b[2];

  s_.SampleRate = ReadDWord();
  w_.StatusBar1.SetPanelText(1, std::to_string(s_.SampleRate) + " Hz Samplerate");
  ReadDWord();  // byte rate

  b = Step(4);
  s_.BlockAlign = b[0];
  s_.BitsPerSample = b[2];
  bits_per_sample_ = static_cast<uint16_t>(b[2] | b[3] << 8);

  SkipFmtRest();
  const SampleFormat format = CheckedFormat();

  // Walk the chunks up to "data". A chunk of odd length carries a pad byte.
  for (;;) {
    ReadChunkHeader(s_.ChunkId, s_.ChunkSize);
    if (s_.ChunkId == "data") break;
    if (s_.ChunkSize > 0) SkipBytes(int64_t{s_.ChunkSize} + (s_.ChunkSize & 1));
  }

  s_.DataSize = s_.ChunkSize;
  if (s_.BlockAlign == 0) throw SonavelError(ed_.ZeroBlockAlign);
  s_.FrameTotal = s_.DataSize / s_.BlockAlign;
  w_.StatusBar1.SetPanelText(2, std::to_string(s_.FrameTotal) + " Samples");
  if (s_.SampleRate == 0) throw SonavelError(ed_.ZeroSampleRate);
  w_.StatusBar1.SetPanelText(3, DurationText(s_.FrameTotal, s_.SampleRate));

  ReadSamples(format);
  if (s_.AutoHop) s_.HopUnits = Optimum(s_);
}

// The first stored position settles the channel choice. Selecting "Left" for
// a file that is not stereo runs the group's click handler at once, which may
// refresh over the one position stored so far.
void WavReader::SettleChannelChoice(bool stereo) {
  if (stereo) {
    w_.KanalRadioGroup.SetEnabled(true);
  } else {
    w_.KanalRadioGroup.SetItemIndex(0);
    w_.KanalRadioGroup.SetEnabled(false);
  }
}

void WavReader::ReadSamples(SampleFormat format) {
  const int32_t count = std::clamp(s_.FrameTotal, 0, kMaxSamples);
  // Channels 0 and 1 are kept and the rest of each frame is dropped; a
  // channel count below 2 reads as one channel.
  const bool stereo = channel_count_ >= 2;
  const size_t frame_bytes = std::max<size_t>(channel_count_, 1) * format.bytes;
  const size_t rest_of_frame = frame_bytes - (stereo ? 2 : 1) * format.bytes;
  uint8_t* left = s_.Samples[0];
  uint8_t* right = s_.Samples[1];

  int32_t p = 1;
  while (p <= count) {
    // Whole frames already in the buffer are decoded in one sweep.
    std::span<const uint8_t> ready = src_.Buffered();
    int32_t frames =
        p == 1 ? 0
               : static_cast<int32_t>(std::min<size_t>(ready.size() / frame_bytes, count - p + 1));
    if (frames > 0) {
      const uint8_t* in = ready.data();
      for (int32_t i = 0; i < frames; ++i, ++p, in += frame_bytes) {
        left[p] = ReduceSample(in, format);
        right[p] = stereo ? ReduceSample(in + format.bytes, format) : 127;
      }
      src_.Advance(static_cast<size_t>(frames) * frame_bytes);
      s_.SampleCount = p - 1;
      continue;
    }
    // One read step per sample: the first position, a frame split across
    // blocks, or one cut off by the end of the file.
    left[p] = ReduceSample(Step(format.bytes), format);
    right[p] = stereo ? ReduceSample(Step(format.bytes), format) : 127;
    SkipBytes(static_cast<int64_t>(rest_of_frame));
    s_.SampleCount = p;
    if (p == 1) SettleChannelChoice(stereo);
    ++p;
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

bool WavFileOpens(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  struct stat info {};
  // A folder opens for reading here, but holds no sound.
  bool regular = fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
  std::fclose(file);
  return regular;
}

void ReadWavefile(AnalysisState& state, WindowControls& window, const Edition& edition,
                  ByteSource& source) {
  WavReader(state, window, edition, source).Read();
}

void OpenWavefile(AnalysisState& state, WindowControls& window, const Edition& edition) {
  state.DataLoaded = true;
  state.SampleCount = 0;
  state.WavFile = std::fopen(state.FileName.c_str(), "rb");
  if (state.WavFile == nullptr) throw SonavelError(std::strerror(errno));
  FileCloser closer{state};
  FileByteSource source(state.WavFile);
  ReadWavefile(state, window, edition, source);
  std::FILE* file = state.WavFile;
  state.WavFile = nullptr;
  if (std::fclose(file) != 0) throw SonavelError(std::strerror(errno));
}

int32_t Optimum(const AnalysisState& state) {
  int64_t divisor = 0;
  switch (state.GraphicMode) {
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
      return state.FrameTotal / 800;
  }
  // In 64 bits: FrameTotal can be as low as -2^31.
  return static_cast<int32_t>((int64_t{state.FrameTotal} - state.FftLast) / divisor);
}

std::string DurationText(int32_t frame_total, int32_t sample_rate) {
  return FormatFixed(static_cast<double>(frame_total) / sample_rate, 1, 4) + " s";
}

}  // namespace sonavel
