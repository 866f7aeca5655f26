// Headers whose sizes or values do not describe the file: sizes of 2 GiB or
// more, streamed and cut files longer than the store, values no recorder
// writes, and big-endian WAV.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "app/window/window_load.h"
#include "controls/errors.h"
#include "measure/wav_file_samples.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"
#include "wav/open_recording.h"
#include "wav/riff_walk.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

using test::WavBuilder;

constexpr uint32_t kStream = 0xFFFFFFFFu;  // what ffmpeg writes to a pipe
// As a signed 32-bit number this is the largest positive value, while kStream reads as -1, so the
// two take the load through both signs of a size that cannot be true.
constexpr uint32_t kArecord = 0x7FFFFFFFu;

// The vector comes by value, so the caller's bytes stay as they are and calls can be nested to
// patch two fields. The value goes in low byte first: 0x01020304 becomes 04 03 02 01. Nothing
// checks the range, so at + 3 must lie inside the vector.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

// A mono 8-bit file of `frames` frames whose data size says `stated`; its
// header is 44 bytes (RIFF length at 4, data size at 40).
std::vector<uint8_t> MonoEightBit(int frames, uint32_t stated) {
  std::vector<uint8_t> body(static_cast<size_t>(frames));
  // The pattern lets a test work out any stored sample: position p, counted from 1, holds (p - 1)
  // * 7 modulo 256.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7);
  // Only the data size is replaced. A test that wants a streaming RIFF length as well has to patch
  // offset 4 itself.
  return Patched(WavBuilder().Pcm(1, 8000, 8).Data(body).Bytes(), 40, stated);
}

// A header followed by a tail of zeros that is counted but never stored: a
// file of any length, for the walk, which reads only the header.
class LongSource : public ByteSource {
 public:
  // The pointers are taken from header_ and not from the parameter, which is already moved from
  // when the body runs.
  LongSource(std::vector<uint8_t> header, uint64_t tail) : header_(std::move(header)), tail_(tail) {
    next_ = header_.data();
    end_ = header_.data() + header_.size();
  }
  // Counts the unread header bytes and the tail together. For a 44-byte header and a tail of
  // 2304000000 this starts at 2304000044, so the data size in the header is covered by what the
  // source claims to hold.
  std::optional<uint64_t> Remaining() const override {
    return static_cast<uint64_t>(end_ - next_) + tail_;
  }

 protected:
  // Supplies nothing behind the header, as the tail exists only as a number.
  bool Fill(size_t) override { return false; }

 private:
  std::vector<uint8_t> header_;
  uint64_t tail_;
};

class WavHeaderMendTest : public ::testing::Test {
 protected:
  WavHeaderMendTest() : state_(NewAnalysisState()) {}

  // result_ is assigned only when the load succeeds. After an error it still holds the result of
  // an earlier load, so a test must check the returned message before it looks at result_.
  std::optional<std::string> Load(const std::vector<uint8_t>& bytes, const Edition& edition) {
    SpanByteSource source(bytes);
    try {
      WindowLoadObserver observer(window_);
      result_ = ReadWavefile(*state_, edition, source, observer);
    } catch (const SonavelError& e) {
      return e.what();
    }
    return std::nullopt;
  }

  // Shared by the loads of one test, so a later case starts with what the case before left behind.
  // Each test gets a new fixture and with it a new state.
  std::unique_ptr<AnalysisState> state_;
  WindowControls window_;
  LoadResult result_;
};

// Read as a signed 32-bit number the data size would be -1990967296. With 4 bytes to a frame it
// has to come out as 576000000 frames, and at 48000 Hz as 12000 seconds. The German edition is run
// too because it otherwise ends a load at 32-bit fields of 2^31 or more.
TEST_F(WavHeaderMendTest, SizesOfTwoGibibytesOrMoreInAFileThatHoldsThemAreNotNegative) {
  // 3 h 20 min of 48 kHz stereo 16-bit: 2 304 000 000 bytes.
  constexpr uint32_t kData = 2304000000u;
  std::vector<uint8_t> header = WavBuilder().Pcm(2, 48000, 16).Data({}).Bytes();
  // The RIFF length counts what follows its own field: the data plus the remaining 36 of the 44
  // header bytes.
  header = Patched(Patched(header, 4, kData + 36), 40, kData);
  for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
    SCOPED_TRACE(edition->Name);
    LongSource source(header, kData);
    LoadObserver quiet;
    WavLayout layout;
    // The layout is declared outside because the macro runs its statement in a block of its own.
    ASSERT_NO_THROW(layout = WalkRiff(*state_, *edition, source, quiet));
    EXPECT_EQ(state_->FrameTotal, 576000000);
    EXPECT_EQ(layout.frames, 576000000);
    EXPECT_EQ(layout.size_warning, "");
    EXPECT_EQ(DurationText(state_->FrameTotal, state_->SampleRate), "12000.0 s");
  }
}

TEST_F(WavHeaderMendTest, TheInPlaceReaderCountsTheFramesOfASparseFileOfMoreThanTwoGibibytes) {
  constexpr uint32_t kData = 2304000000u;
  test::TempDir dir("sonavel-wav-mend");
  std::vector<uint8_t> header = WavBuilder().Pcm(2, 48000, 16).Data({}).Bytes();
  const std::string path =
      dir.Write("long.wav", Patched(Patched(header, 4, kData + 36), 40, kData));
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Growing the file after the header is written brings its real length to 2304000044 bytes, so
  // that both sizes in the header are true.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(header.size()) + kData), 0);  // sparse: no disk
  ::close(fd);
  for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
    auto samples = WavFileSamples::Open(path, *edition);
    ASSERT_NE(samples, nullptr) << edition->Name;
    EXPECT_EQ(samples->Frames(), 576000000) << edition->Name;
    EXPECT_EQ(samples->SampleRate(), 48000) << edition->Name;
  }
}

// Three limits are kept apart here: the 8-bit store stops at 700000 frames, the recording keeps
// all 800000 that are there, and FrameTotal is either the count found or, for the cut file, the
// header's 900000.
TEST_F(WavHeaderMendTest, StreamedAndCutFilesLongerThanTheStoreAreReadToTheirEndWithAWarning) {
  constexpr int kThere = 800000;  // more than the store's 700000
  struct Case {
    const char* what;
    uint32_t stated;
    int frame_total;  // what the status bar shows
  };
  const Case cases[] = {
      {"ffmpeg to a pipe", kStream, kThere},
      {"arecord to a pipe", kArecord, kThere},
      {"cut short: the header's length stays", 900000, 900000},
  };
  for (const Case& c : cases) {
    for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
      SCOPED_TRACE(std::string(c.what) + ", " + edition->Name);
      std::vector<uint8_t> bytes = MonoEightBit(kThere, c.stated);
      // Only this case has an untrue RIFF length too. The other two keep the builder's length and
      // differ in the data size alone.
      if (c.stated == kStream) bytes = Patched(bytes, 4, kStream);
      ASSERT_EQ(Load(bytes, *edition), std::nullopt);
      EXPECT_EQ(state_->FrameTotal, c.frame_total);
      EXPECT_EQ(state_->SampleCount, 700000);
      EXPECT_EQ(state_->Recording.Frames(), kThere);
      // Position 700000 holds frame 699999 counted from 0: 4899993 modulo 256 is 153.
      EXPECT_EQ(state_->Samples[0][700000], static_cast<uint8_t>(699999 * 7));
      // The warning has to name both the stated size and what was found. With one byte to a frame,
      // the number found is 800000 whether it is given in bytes or in frames.
      EXPECT_NE(result_.warning.find(std::to_string(c.stated)), std::string::npos)
          << result_.warning;
      EXPECT_NE(result_.warning.find(std::to_string(kThere)), std::string::npos) << result_.warning;
    }
  }
  // A header that tells the truth warns of nothing.
  ASSERT_EQ(Load(MonoEightBit(kThere, kThere), kEnglishEdition), std::nullopt);
  EXPECT_EQ(result_.warning, "");
}

// The in-place reader and the load reckon the length separately, so they are compared with each
// other as well as with 800000.
TEST_F(WavHeaderMendTest, TheInPlaceReaderAgreesWithTheLoadOnAStreamedFile) {
  test::TempDir dir("sonavel-wav-mend");
  const std::string path =
      dir.Write("stream.wav", Patched(MonoEightBit(800000, kStream), 4, kStream));
  auto samples = WavFileSamples::Open(path, kGermanEdition);
  ASSERT_NE(samples, nullptr);
  EXPECT_EQ(samples->Frames(), 800000);
  // OpenWavefile takes its path from the state and not from an argument.
  state_->FileName = path;
  LoadObserver quiet;
  OpenWavefile(*state_, kGermanEdition, quiet);
  EXPECT_EQ(samples->Frames(), state_->Recording.Frames());
}

// The entry point matters. For files shorter than the store, other tests expect ReadWavefile to
// fail at a data size of 2^31 - 1 and, in English, to count no frames at -1. OpenRecording has to
// read the same kind of file to its end in both editions.
TEST_F(WavHeaderMendTest, TheProgramsLoadReadsAShortStreamToItsEndWithAWarning) {
  // 5000 frames, as `ffmpeg -f wav -` and arecord write them to a pipe.
  test::TempDir dir("sonavel-wav-mend");
  struct Case {
    const char* what;
    uint32_t riff, data;
  };
  const Case cases[] = {{"ffmpeg", kStream, kStream}, {"arecord", kArecord, kArecord}};
  for (const Case& c : cases) {
    for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
      SCOPED_TRACE(std::string(c.what) + ", " + edition->Name);
      state_->FileName = dir.Write("stream.wav", Patched(MonoEightBit(5000, c.data), 4, c.riff));
      LoadObserver quiet;
      LoadResult result;
      ASSERT_NO_THROW(result = OpenRecording(*state_, *edition, quiet, nullptr));
      EXPECT_EQ(state_->FrameTotal, 5000);
      EXPECT_EQ(state_->SampleCount, 5000);
      // 4999 * 7 is 34993, which is 177 modulo 256.
      EXPECT_EQ(state_->Samples[0][5000], static_cast<uint8_t>(4999 * 7));
      EXPECT_NE(result.warning.find(std::to_string(c.data)), std::string::npos) << result.warning;
      auto samples = WavFileSamples::Open(state_->FileName, *edition);
      ASSERT_NE(samples, nullptr);
      EXPECT_EQ(samples->Frames(), 5000);
    }
  }
}

// Both ends of the allowed range belong to it: 1000 and 768000 load, while 999 and 768001 are
// refused. The refused rates quote the unsigned value, so 2^32 - 1 appears as 4294967295 and not
// as -1.
TEST_F(WavHeaderMendTest, HeadersNoRecorderWritesEndTheLoadWithAMessage) {
  // Eight bytes, which are two stereo frames of 16 bits. That is the count expected of the cases
  // that load.
  const std::vector<uint8_t> data = test::Int16Samples({100, -100, 200, -200});
  auto with_rate = [&](uint32_t rate) { return WavBuilder().Pcm(2, rate, 16).Data(data).Bytes(); };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const Edition* edition;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"rate 2^32 - 1", with_rate(0xFFFFFFFFu), &kEnglishEdition,
       "Invalid WAV file: a sample rate of 4294967295 Hz is outside 1 kHz to 768 kHz"},
      {"rate above 10 MHz", with_rate(10000001), &kEnglishEdition,
       "Invalid WAV file: a sample rate of 10000001 Hz is outside 1 kHz to 768 kHz"},
      {"rate above 10 MHz, German", with_rate(10000001), &kGermanEdition,
       "Ungültige WAV-Datei: eine Abtastrate von 10000001 Hz liegt außerhalb von 1 kHz bis "
       "768 kHz"},
      {"rate 999", with_rate(999), &kEnglishEdition,
       "Invalid WAV file: a sample rate of 999 Hz is outside 1 kHz to 768 kHz"},
      {"rate 768001", with_rate(768001), &kEnglishEdition,
       "Invalid WAV file: a sample rate of 768001 Hz is outside 1 kHz to 768 kHz"},
      {"rate 1000", with_rate(1000), &kEnglishEdition, std::nullopt},
      {"rate 768000", with_rate(768000), &kGermanEdition, std::nullopt},
      {"0 channels", WavBuilder().Fmt(1, 0, 8000, 16, 2).Data(data).Bytes(), &kEnglishEdition,
       "Invalid WAV file: the header gives 0 channels"},
      {"0 channels, German", WavBuilder().Fmt(1, 0, 8000, 16, 2).Data(data).Bytes(),
       &kGermanEdition, "Ungültige WAV-Datei: der Kopf nennt 0 Kanäle"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.bytes, *c.edition), c.error) << c.what;
    EXPECT_EQ(state_->SampleCount, c.error ? 0 : 2) << c.what;
  }
}

// A RIFX file of 16 or 24 bits: the RIFF layout with every number big-endian.
std::vector<uint8_t> Rifx(uint16_t bits) {
  // With one channel the block align equals the sample size: 2 bytes for 16 bits, 3 for 24.
  const uint16_t align = bits / 8;
  std::vector<uint8_t> data(static_cast<size_t>(align) * 64);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37);
  std::vector<uint8_t> out;
  // Writes the lowest `bytes` bytes of v, highest first: be(16, 4) gives 00 00 00 10.
  auto be = [&](uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Chunk ids are text and keep their order; only numbers change with the byte order. The text
  // must have at least four characters.
  auto id = [&](const char* text) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(text[i]));
  };
  id("RIFX");
  // Behind this field come 4 bytes for WAVE, 24 for the fmt chunk and 8 for the data header,
  // together 36, and then the samples.
  be(static_cast<uint32_t>(36 + data.size()), 4);
  id("WAVE");
  id("fmt ");
  be(16, 4);
  be(1, 2);  // PCM
  be(1, 2);  // mono
  be(44100, 4);
  be(44100u * align, 4);
  be(align, 2);
  be(bits, 2);
  id("data");
  be(static_cast<uint32_t>(data.size()), 4);
  for (uint8_t byte : data) out.push_back(byte);
  return out;
}

// Would decode anything: RIFX must not reach it.
class AnyDecoder : public RecordingDecoder {
 public:
  // Succeeds without touching the state. Were it asked, OpenRecording could return normally, and
  // the test would report that as a failure.
  LoadResult Decode(AnalysisState&, const Edition&, LoadObserver&) override {
    ++calls;
    return {};
  }
  int calls = 0;
};

TEST_F(WavHeaderMendTest, BigEndianWavIsRefusedByNameInsteadOfDecodedAsNoise) {
  test::TempDir dir("sonavel-wav-mend");
  for (uint16_t bits : {16, 24}) {
    for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
      SCOPED_TRACE(std::to_string(bits) + "-bit, " + edition->Name);
      state_->FileName = dir.Write("rifx.wav", Rifx(bits));
      // Made anew for each case, so that its count starts at 0.
      AnyDecoder decoder;
      LoadObserver quiet;
      try {
        OpenRecording(*state_, *edition, quiet, &decoder);
        ADD_FAILURE() << "loaded";
      } catch (const SonavelError& e) {
        // The text is put together from the edition's own parts, so the check holds for both
        // languages.
        EXPECT_EQ(std::string(e.what()),
                  edition->UnsupportedFormat + ": " + edition->RifxContainer);
      }
      EXPECT_EQ(decoder.calls, 0);
      // The in-place reader reports the refusal by a null pointer, where OpenRecording throws.
      EXPECT_EQ(WavFileSamples::Open(state_->FileName, *edition), nullptr);
    }
  }
}

}  // namespace
}  // namespace sonavel
