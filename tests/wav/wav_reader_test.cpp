/*
 * Feeds hand-built WAV bytes to the reader and checks the header fields, the stored samples, the
 * window's status bar and channel group, and the exact error texts. Most tests pass a WavBuilder
 * vector to the fixture's Load and then look at state_ and window_. Both outlive a load, so later
 * loads in a test start from what earlier ones left, and several tests rely on that or reset it
 * first. Stored samples are unsigned bytes at positions counted from 1. Tests of real files write
 * them to a temporary directory and go through OpenWavefile, which takes the path from the state.
 */
#include "wav/wav_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/window/window_load.h"
#include "controls/errors.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

using test::Int16Samples;
using test::WavBuilder;

// Repeat({10, 20}, 4) gives 8 bytes, which are four stereo frames of 8 bits. Zero times gives an
// empty vector.
std::vector<uint8_t> Repeat(std::vector<uint8_t> pattern, size_t times) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
  return out;
}

// Holds one state and one window for all loads of a test, and watches the channel group for clicks
// made during a load.
class WavReaderTest : public ::testing::Test {
 protected:
  WavReaderTest() : state_(NewAnalysisState()) {
    // Notes how many samples were counted at the moment of the click, which cannot be seen once
    // the load is over. Tests that preset the choice set channel_clicks_ back to 0 afterwards, so
    // that only clicks of the load count.
    window_.KanalRadioGroup.OnClick = [this] {
      ++channel_clicks_;
      samples_at_click_ = state_->SampleCount;
    };
  }

  // Reads the bytes; the error message, if the load ended with one.
  std::optional<std::string> Load(const std::vector<uint8_t>& bytes,
                                  const Edition& edition = kEnglishEdition) {
    SpanByteSource source(bytes);
    try {
      // The observer links the load to window_; the panels and the channel group are checked there
      // afterwards.
      WindowLoadObserver observer(window_);
      ReadWavefile(*state_, edition, source, observer);
    } catch (const SonavelError& e) {
      // What the load did before the error stays in state_ and window_. Tests of cut files look at
      // exactly that.
      return e.what();
    }
    return std::nullopt;
  }

  std::string Panel(int i) const { return window_.StatusBar1.PanelText(i); }
  // p counts from 1 and is not checked against SampleCount, so a test can also look at old samples
  // above the count.
  uint8_t Left(int p) const { return state_->Samples[0][p]; }
  uint8_t Right(int p) const { return state_->Samples[1][p]; }

  std::unique_ptr<AnalysisState> state_;
  WindowControls window_;
  int channel_clicks_ = 0;
  // -1 stands for no click yet, as a count of samples cannot be negative.
  int samples_at_click_ = -1;
};

TEST_F(WavReaderTest, ReadsAStereo16BitFileWithA44ByteHeader) {
  // The choice is preset to something other than 0, so that a load that resets it would be
  // noticed.
  window_.KanalRadioGroup.SetItemIndex(2);
  channel_clicks_ = 0;
  auto bytes =
      WavBuilder().Pcm(2, 44100, 16).Data(Int16Samples({-32768, -1, 0, 255, 256, 32767})).Bytes();
  ASSERT_EQ(bytes.size(), 44u + 12u);

  EXPECT_EQ(Load(bytes), std::nullopt);
  EXPECT_TRUE(state_->DataLoaded);
  EXPECT_EQ(state_->ChunkId, "data");
  EXPECT_EQ(state_->FmtSize, 16);
  EXPECT_EQ(state_->Channels, 2);
  EXPECT_EQ(state_->SampleRate, 44100);
  EXPECT_EQ(state_->BlockAlign, 4);
  EXPECT_EQ(state_->BitsPerSample, 16);
  EXPECT_EQ(state_->DataSize, 12);
  EXPECT_EQ(state_->FrameTotal, 3);
  EXPECT_EQ(state_->SampleCount, 3);
  // The store keeps the high byte of each sample, shifted to unsigned: -32768 gives 0, -1 gives
  // 127, 0 and 255 both give 128, 256 gives 129 and 32767 gives 255. The pairs around 0 and 256
  // show that the low byte is cut off and not rounded.
  EXPECT_EQ((std::vector<int>{Left(1), Right(1), Left(2), Right(2), Left(3), Right(3)}),
            (std::vector<int>{0, 127, 128, 128, 129, 255}));
  EXPECT_EQ(Panel(1), "44100 Hz Samplerate");
  EXPECT_EQ(Panel(2), "3 Samples");
  // Three frames at 44100 Hz last far less than a tenth of a second. The leading space fills the
  // field to four characters.
  EXPECT_EQ(Panel(3), " 0.0 s");
  EXPECT_TRUE(window_.KanalRadioGroup.Enabled());
  EXPECT_EQ(window_.KanalRadioGroup.ItemIndex(), 2);  // a stereo file keeps the choice
  EXPECT_EQ(channel_clicks_, 0);
}

TEST_F(WavReaderTest, AMonoFileSelectsTheLeftChannelAtItsFirstSampleAndFillsTheRightWith127) {
  // An earlier stereo file left 4 samples and "Both" selected.
  ASSERT_EQ(Load(WavBuilder().Pcm(2, 8000, 8).Data(Repeat({10, 20}, 4)).Bytes()), std::nullopt);
  window_.KanalRadioGroup.SetItemIndex(2);
  state_->ChannelChoice = 2;
  channel_clicks_ = 0;

  EXPECT_EQ(Load(WavBuilder().Pcm(1, 22050, 16).Data(Int16Samples({256, -256})).Bytes()),
            std::nullopt);
  EXPECT_EQ(state_->SampleCount, 2);
  // 256 has the high byte 1 and is stored as 129; -256 has -1 and is stored as 127. The two 127s
  // on the right are the fill value and come from no sample.
  EXPECT_EQ((std::vector<int>{Left(1), Left(2), Right(1), Right(2)}),
            (std::vector<int>{129, 127, 127, 127}));
  EXPECT_EQ(Left(3), 10);  // positions above the new count keep the old file's samples
  EXPECT_EQ(window_.KanalRadioGroup.ItemIndex(), 0);
  EXPECT_FALSE(window_.KanalRadioGroup.Enabled());
  // One click for the whole load, not one for each frame.
  EXPECT_EQ(channel_clicks_, 1);
  // The refresh that the click may start sees only the new file's first sample.
  EXPECT_EQ(samples_at_click_, 1);
}

TEST_F(WavReaderTest, AStereo8BitFileKeepsTheBytesAsRead) {
  // Disabled first, as a mono file would leave it, so that the check at the end shows the stereo
  // load enabling it again.
  window_.KanalRadioGroup.SetEnabled(false);
  EXPECT_EQ(Load(WavBuilder().Pcm(2, 11025, 8).Data({0, 255, 128, 7}).Bytes()), std::nullopt);
  // 8-bit WAV samples are already unsigned with 128 in the middle, so they need no shift.
  EXPECT_EQ((std::vector<int>{Left(1), Right(1), Left(2), Right(2)}),
            (std::vector<int>{0, 255, 128, 7}));
  EXPECT_TRUE(window_.KanalRadioGroup.Enabled());
}

TEST_F(WavReaderTest, WalksPastOtherChunksAndTheRestOfALongFmtChunk) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<uint8_t> data = {1, 2};
  // Each file hides the same two samples behind something that must be skipped. An odd length is
  // followed by a pad byte that the length does not count. Ids are compared with their case, so
  // the 9s under DATA must not turn up as sound. 0xFFFFFFF0 is -16 as a signed length; that chunk
  // has no body, so the data is found only if the walk neither skips forward nor steps back.
  const Case cases[] = {
      {"fmt of 18", WavBuilder().Fmt(1, 1, 8000, 8, 1, {0, 0}).Data(data).Bytes()},
      {"fmt of 40",
       WavBuilder().Fmt(1, 1, 8000, 8, 1, std::vector<uint8_t>(24, 0xEE)).Data(data).Bytes()},
      {"fmt of 19 with pad", WavBuilder().Fmt(1, 1, 8000, 8, 1, {0, 0, 0}).Data(data).Bytes()},
      {"LIST", WavBuilder()
                   .Pcm(1, 8000, 8)
                   .Chunk("LIST", 6, {'I', 'N', 'F', 'O', 0, 0})
                   .Data(data)
                   .Bytes()},
      {"odd LIST with pad",
       WavBuilder().Pcm(1, 8000, 8).Chunk("LIST", 5, {'I', 'N', 'F', 'O', 0}).Data(data).Bytes()},
      {"fact", WavBuilder().Pcm(1, 8000, 8).Chunk("fact", 4, {2, 0, 0, 0}).Data(data).Bytes()},
      {"DATA in capitals",
       WavBuilder().Pcm(1, 8000, 8).Chunk("DATA", 2, {9, 9}).Data(data).Bytes()},
      {"empty chunk", WavBuilder().Pcm(1, 8000, 8).Chunk("junk", 0, {}).Data(data).Bytes()},
      {"negative length",
       WavBuilder().Pcm(1, 8000, 8).Chunk("junk", 0xFFFFFFF0u, {}).Data(data).Bytes()},
  };
  for (const Case& c : cases) {
    // Every case expects two samples, so the count left by the case before would hide a load that
    // stored nothing.
    state_->SampleCount = 0;
    EXPECT_EQ(Load(c.bytes), std::nullopt) << c.what;
    EXPECT_EQ(state_->SampleCount, 2) << c.what;
    EXPECT_EQ(Left(1), 1) << c.what;
    EXPECT_EQ(Left(2), 2) << c.what;
  }
}

TEST_F(WavReaderTest, AShortFmtChunkStillHasSixteenFormatBytesRead) {
  // fmt of length 14: its last two format bytes are the first two of what
  // follows (here 16 = bits per sample), and the walk starts right behind.
  std::vector<uint8_t> fmt14;
  // Format tag, channels, sample rate, bytes per second and block align make 2 + 2 + 4 + 4 + 2 =
  // 14 bytes. The bits per sample are missing.
  test::PutU16(fmt14, 1);
  test::PutU16(fmt14, 1);
  test::PutU32(fmt14, 8000);
  test::PutU32(fmt14, 16000);
  test::PutU16(fmt14, 2);
  // The data chunk stands behind the two raw bytes. A walk that went on 14 bytes into the chunk
  // would take 16 and 0 for the start of a chunk id.
  auto bytes = WavBuilder().Chunk("fmt ", 14, fmt14).Raw({16, 0}).Data(Int16Samples({512})).Bytes();
  EXPECT_EQ(Load(bytes), std::nullopt);
  EXPECT_EQ(state_->FmtSize, 14);
  EXPECT_EQ(state_->BitsPerSample, 16);
  // 512 has the high byte 2, and 2 + 128 is 130.
  EXPECT_EQ(Left(1), 130);
}

TEST_F(WavReaderTest, ReducesTheMendedLayoutsLikeSixteenBitSamples) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<int> left, right;
  };
  // Integer samples of two bytes or more keep their last, highest byte with the top bit flipped:
  // 0x80 gives 0, 0x7F gives 255, 0x03 gives 131. Twelve bits in two bytes are treated as 16, so
  // 0xFFF0 gives 127, and a one-byte sample stays as it is. Floats follow floor(x * 128) + 128:
  // 0.5 gives 192, -0.5 gives 64, and the eight bytes of the 64-bit case are 0.25, which gives
  // 160. Of six channels only the first two are kept; a 9999 would show up as 167.
  const Case cases[] = {
      {"24-bit",
       WavBuilder().Pcm(2, 48000, 24).Data({0, 0, 0x80, 0xFF, 0xFF, 0x7F}).Bytes(),
       {0},
       {255}},
      {"32-bit", WavBuilder().Pcm(1, 48000, 32).Data({0, 0, 0, 0x01}).Bytes(), {129}, {127}},
      {"12-bit in 2 bytes", WavBuilder().Pcm(1, 8000, 12).Data({0xF0, 0xFF}).Bytes(), {127}, {127}},
      {"4-bit in 1 byte", WavBuilder().Pcm(1, 8000, 4).Data({0x0C}).Bytes(), {0x0C}, {127}},
      {"float 32",
       WavBuilder().Fmt(3, 2, 44100, 32, 8).Data(test::Float32Samples({0.5f, -1.0f})).Bytes(),
       {192},
       {0}},
      {"float 64",
       WavBuilder().Fmt(3, 1, 44100, 64, 8).Data({0, 0, 0, 0, 0, 0, 0xD0, 0x3F}).Bytes(),
       {160},
       {127}},
      {"extensible PCM 24",
       WavBuilder().Extensible(1, 1, 96000, 24).Data({1, 2, 0x03}).Bytes(),
       {131},
       {127}},
      {"extensible float",
       WavBuilder().Extensible(3, 1, 96000, 32).Data(test::Float32Samples({-0.5f})).Bytes(),
       {64},
       {127}},
      {"6 channels of 16 bits",
       WavBuilder()
           .Pcm(6, 48000, 16)
           .Data(
               Int16Samples({256, 512, 9999, 9999, 9999, 9999, -256, -512, 9999, 9999, 9999, 9999}))
           .Bytes(),
       {129, 127},
       {130, 126}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(c.bytes), std::nullopt) << c.what;
    // Ends the test on a wrong count, as the loop below would otherwise compare positions that
    // this load did not fill.
    ASSERT_EQ(state_->SampleCount, static_cast<int>(c.left.size())) << c.what;
    for (size_t i = 0; i < c.left.size(); ++i) {
      EXPECT_EQ(Left(i + 1), c.left[i]) << c.what << " position " << i + 1;
      EXPECT_EQ(Right(i + 1), c.right[i]) << c.what << " position " << i + 1;
    }
  }
}

TEST_F(WavReaderTest, RefusesWhatItCannotReadWithAClearMessage) {
  const auto data = Int16Samples({1, 2, 3, 4});
  // 52 bytes: a header of 44 and two stereo frames. The cuts at 6, 30 and 40 therefore all fall
  // inside the header.
  const auto good = WavBuilder().Pcm(2, 44100, 16).Data(data).Bytes();
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // For an extensible header the message names the format tag found in the extension, here 0x0002.
  // When the fmt chunk ends after 16 bytes there is no extension to look into, and 0xFFFE itself
  // is named. A known tag with an impossible sample size gets the message about bits instead of
  // the one about the tag.
  const Case cases[] = {
      {"empty file", {}, "Read beyond end of file"},
      {"cut in the RIFF header", cut(6), "Read beyond end of file"},
      {"cut in the fmt chunk", cut(30), "Read beyond end of file"},
      {"cut in the data header", cut(40), "Read beyond end of file"},
      {"no data chunk", WavBuilder().Pcm(1, 8000, 8).Chunk("LIST", 4, {1, 2, 3, 4}).Bytes(),
       "Read beyond end of file"},
      {"chunk longer than the file", WavBuilder().Pcm(1, 8000, 8).Chunk("LIST", 1000, {1}).Bytes(),
       "Read beyond end of file"},
      {"zero block align", WavBuilder().Fmt(1, 2, 44100, 16, 0).Data(data).Bytes(),
       "Invalid WAV file: the block align is 0, so the number of samples is unknown"},
      {"zero sample rate", WavBuilder().Pcm(2, 0, 16).Data(data).Bytes(),
       "Invalid WAV file: the sample rate is 0 Hz"},
      {"MS ADPCM", WavBuilder().Fmt(2, 1, 8000, 4, 256, {0, 0}).Data(data).Bytes(),
       "Unsupported WAV format: format tag 0x0002 (MS ADPCM)"},
      {"mu-law", WavBuilder().Fmt(7, 1, 8000, 8, 1).Data(data).Bytes(),
       "Unsupported WAV format: format tag 0x0007 (µ-law)"},
      {"unknown tag", WavBuilder().Fmt(0x1234, 1, 8000, 8, 1).Data(data).Bytes(),
       "Unsupported WAV format: format tag 0x1234"},
      {"extensible ADPCM", WavBuilder().Extensible(2, 1, 8000, 4).Data(data).Bytes(),
       "Unsupported WAV format: format tag 0x0002 (MS ADPCM)"},
      {"extensible cut short", WavBuilder().Fmt(0xFFFE, 1, 8000, 16, 2).Data(data).Bytes(),
       "Unsupported WAV format: format tag 0xFFFE (extensible)"},
      {"PCM of 0 bits", WavBuilder().Fmt(1, 1, 8000, 0, 1).Data(data).Bytes(),
       "Unsupported WAV format: 0 bits per sample (format tag 0x0001)"},
      {"PCM of 40 bits", WavBuilder().Fmt(1, 1, 8000, 40, 5).Data(data).Bytes(),
       "Unsupported WAV format: 40 bits per sample (format tag 0x0001)"},
      {"float of 16 bits", WavBuilder().Fmt(3, 1, 8000, 16, 2).Data(data).Bytes(),
       "Unsupported WAV format: 16 bits per sample (format tag 0x0003)"},
  };
  for (const Case& c : cases) {
    // A count that no case produces, so that the 0 below must have been set by the load.
    state_->SampleCount = 55;
    EXPECT_EQ(Load(c.bytes), c.message) << c.what;
    EXPECT_EQ(state_->SampleCount, 0) << c.what;  // refused before any sample is stored
    // DataLoaded is set even when the file is refused. It does not tell that there are samples;
    // SampleCount does.
    EXPECT_TRUE(state_->DataLoaded) << c.what;
  }
}

// Layouts that recorders write and that used to be misread or refused.
TEST_F(WavReaderTest, ReadsContainersChunksBeforeFmtAndStepsFramesByTheBlockAlign) {
  // 24-bit stereo samples in 4-byte containers: the value in the low three
  // bytes, a fourth byte of 0x55 that belongs to no sample.
  std::vector<uint8_t> containers;
  // Only these top bytes reach the store, with the top bit flipped: 0x10 becomes 0x90 and 0xF0
  // becomes 0x70. If the right sample were sought 3 bytes after the left instead of 4, its top
  // byte would be the 0x02 of the next container, stored as 0x82.
  const uint8_t left_top[] = {0x10, 0x20, 0x30}, right_top[] = {0xF0, 0xE0, 0xD0};
  for (int i = 0; i < 3; ++i)
    for (uint8_t top : {left_top[i], right_top[i]})
      containers.insert(containers.end(), {0x01, 0x02, top, 0x55});
  auto junk_first = [](std::vector<uint8_t> chunk) {
    // One stereo frame: 256 is stored as 129 and -512 as 126.
    auto bytes = WavBuilder().Raw(chunk).Pcm(2, 8000, 16).Data(Int16Samples({256, -512})).Bytes();
    return bytes;
  };
  // The length says 5, but 6 bytes follow. Without the pad byte in the step, the next id would be
  // read one byte too early and fmt would not be found.
  std::vector<uint8_t> junk = {'J', 'U', 'N', 'K', 5, 0, 0, 0, 9, 9, 9, 9, 9, 0};  // padded
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t frames;
    std::vector<uint8_t> left, right;
  };
  const Case cases[] = {
      {"24 bits in 4-byte containers",
       WavBuilder().Fmt(1, 2, 48000, 24, 8).Data(containers).Bytes(),
       3,
       {0x90, 0xA0, 0xB0},
       {0x70, 0x60, 0x50}},
      {"JUNK chunk before fmt", junk_first(junk), 1, {129}, {126}},
      {"LIST chunk before fmt", junk_first(list), 1, {129}, {126}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(c.bytes), std::nullopt) << c.what;
    EXPECT_EQ(state_->SampleCount, c.frames) << c.what;
    for (size_t p = 0; p < c.left.size(); ++p) {
      EXPECT_EQ(Left(static_cast<int>(p) + 1), c.left[p]) << c.what << " position " << p + 1;
      EXPECT_EQ(Right(static_cast<int>(p) + 1), c.right[p]) << c.what << " position " << p + 1;
    }
  }
}

TEST_F(WavReaderTest, NamesFilesThatAreNoLittleEndianWavFile) {
  const auto good = WavBuilder().Pcm(1, 8000, 16).Data(Int16Samples({1, 2})).Bytes();
  // Overwrites one four-byte id of a good file: offset 0 holds the container id, 8 the form type
  // and 12 the id of the first chunk. The text must have four characters, which is why 'AVI ' ends
  // in a space.
  auto with = [&](size_t at, const char* four) {
    auto bytes = good;
    std::copy(four, four + 4, bytes.begin() + at);
    return bytes;
  };
  const std::string text = "Recorded at the field on Sunday, pass 3\n";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const Edition& edition;
    const char* message;
  };
  // What the first bytes say decides the message. Text that is no container id gets a plain
  // refusal, a foreign form type is quoted, and two bytes are too few for an id, so that file
  // counts as ending early. Renaming fmt to data puts sound before its format, which has a message
  // of its own.
  const Case cases[] = {
      {"RF64", with(0, "RF64"), kEnglishEdition,
       "Unsupported WAV format: RF64 (a WAV file of more than 4 GB)"},
      {"RIFX", with(0, "RIFX"), kEnglishEdition,
       "Unsupported WAV format: RIFX (a WAV file with big-endian numbers)"},
      {"text", std::vector<uint8_t>(text.begin(), text.end()), kEnglishEdition, "Not a WAV file"},
      {"text, German", std::vector<uint8_t>(text.begin(), text.end()), kGermanEdition,
       "Keine WAV-Datei"},
      {"AVI", with(8, "AVI "), kEnglishEdition, "Not a WAV file (RIFF 'AVI ')"},
      {"data before fmt", with(12, "data"), kEnglishEdition,
       "Unsupported WAV format: no fmt chunk before the sound data"},
      {"cut in the id", {'R', 'I'}, kEnglishEdition, "Read beyond end of file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.bytes, c.edition), c.message) << c.what;
    EXPECT_EQ(state_->SampleCount, 0) << c.what;
  }
}

TEST_F(WavReaderTest, AFileCutInsideTheDataShowsItsHeaderAndCountsWhatWasStored) {
  auto bytes =
      WavBuilder().Pcm(2, 44100, 16).Data(Int16Samples({100, 200, 300, 400, 500, 600})).Bytes();
  // 9 of the 12 data bytes remain: two whole frames of 4 bytes and one byte of the third.
  bytes.resize(bytes.size() - 3);  // frame 3 loses its right sample and a byte of its left
  for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
    EXPECT_EQ(Load(bytes, *edition), edition->ReadBeyondEnd);
    EXPECT_EQ(Panel(1), "44100 Hz Samplerate");
    // The panel and FrameTotal give the 3 frames of the header, while SampleCount gives the 2 that
    // were stored whole. The panels are filled although the load ends with an error.
    EXPECT_EQ(Panel(2), "3 Samples");
    EXPECT_EQ(Panel(3), " 0.0 s");
    EXPECT_EQ(state_->FrameTotal, 3);
    EXPECT_EQ(state_->SampleCount, 2);
  }
  // The loop compares with the edition's own text, so the wording is pinned down here once.
  EXPECT_EQ(kGermanEdition.ReadBeyondEnd, "Versuch hinter dem Dateiende zu lesen");
}

TEST_F(WavReaderTest, AFailedLoadLeavesNoSampleOfTheEarlierFileCounted) {
  ASSERT_EQ(Load(WavBuilder().Pcm(1, 8000, 8).Data(Repeat({50}, 5000)).Bytes()), std::nullopt);
  ASSERT_EQ(state_->SampleCount, 5000);
  auto next = WavBuilder().Pcm(1, 8000, 8).Data(Repeat({60}, 5000)).Bytes();
  // Leaves 10 of the 5000 data bytes.
  next.resize(next.size() - 4990);
  EXPECT_EQ(Load(next), "Read beyond end of file");
  EXPECT_EQ(state_->SampleCount, 10);
  EXPECT_EQ(Left(10), 60);
  // The old file's samples are not wiped, only left uncounted. Code that reads the store has to
  // stop at SampleCount, or it mixes two recordings.
  EXPECT_EQ(Left(11), 50);
}

TEST_F(WavReaderTest, TheGermanEditionStopsAtA32BitFieldOfTwoToThe31) {
  auto bytes = WavBuilder().Pcm(1, 8000, 8).Data({1, 2}).Bytes();
  // The RIFF length is the first number in the file, so this is the earliest place where the
  // German edition can stop.
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0xFF;  // RIFF length of 2^32 - 1
  EXPECT_EQ(Load(bytes, kGermanEdition), "Integerüberlauf");
  // The id read just before the failing field is still in the state.
  EXPECT_EQ(state_->ChunkId, "RIFF");
  EXPECT_EQ(Load(bytes, kEnglishEdition), std::nullopt);
  // The English edition goes on to the data chunk, whose length of 2 is the last one read.
  EXPECT_EQ(state_->ChunkSize, 2);

  // A streaming header's data length of -1 reads as no frames in English.
  auto streaming = WavBuilder().Pcm(1, 8000, 16).Chunk("data", 0xFFFFFFFFu, {1, 2}, false).Bytes();
  window_.KanalRadioGroup.SetItemIndex(1);
  EXPECT_EQ(Load(streaming, kEnglishEdition), std::nullopt);
  EXPECT_EQ(state_->DataSize, -1);
  EXPECT_EQ(state_->FrameTotal, 0);
  EXPECT_EQ(state_->SampleCount, 0);
  // No frame was read, so the mono file did not switch the channel group to the left.
  EXPECT_EQ(window_.KanalRadioGroup.ItemIndex(), 1);
  EXPECT_EQ(Load(streaming, kGermanEdition), "Integerüberlauf");
}

// A mono file normally selects the left channel and disables the group, but it does so at its
// first sample. With no sample, the choice and the enabled group must stay as set here.
TEST_F(WavReaderTest, AnEmptyDataChunkReadsNoSampleAndLeavesTheChannelGroupAlone) {
  window_.KanalRadioGroup.SetItemIndex(1);
  window_.KanalRadioGroup.SetEnabled(true);
  EXPECT_EQ(Load(WavBuilder().Pcm(1, 44100, 16).Data({}).Bytes()), std::nullopt);
  EXPECT_EQ(state_->FrameTotal, 0);
  EXPECT_EQ(state_->SampleCount, 0);
  EXPECT_EQ(Panel(2), "0 Samples");
  EXPECT_EQ(Panel(3), " 0.0 s");
  EXPECT_EQ(window_.KanalRadioGroup.ItemIndex(), 1);
  EXPECT_TRUE(window_.KanalRadioGroup.Enabled());
}

TEST_F(WavReaderTest, StoresAtMost700000FramesAndNeverReadsTheRest) {
  // 800000 frames are announced, but only 700000 are in the file.
  auto bytes =
      WavBuilder().Pcm(1, 44100, 8).Chunk("data", 800000, Repeat({200}, 700000), false).Bytes();
  // The file ends right after frame 700000, so trying to read one more would end the load with an
  // error. The missing 100000 frames go unnoticed because the store is full.
  EXPECT_EQ(Load(bytes), std::nullopt);
  EXPECT_EQ(state_->FrameTotal, 800000);
  EXPECT_EQ(state_->SampleCount, 700000);
  EXPECT_EQ(Panel(2), "800000 Samples");
  // The length comes from the 800000 announced frames: 800000 / 44100 is 18.14. The 700000 stored
  // ones would give 15.9.
  EXPECT_EQ(Panel(3), "18.1 s");
  EXPECT_EQ(Left(700000), 200);
  EXPECT_EQ(Right(700000), 127);
}

TEST_F(WavReaderTest, ComputesTheFrameAdvanceOnlyWithAutoHop) {
  auto bytes = WavBuilder().Pcm(1, 8000, 8).Data(Repeat({128}, 100000)).Bytes();
  state_->GraphicMode = 2;
  state_->FftLast = 1023;
  // A value that the reckoning does not give here, so that it shows whether the load left it
  // alone.
  state_->HopUnits = 7;
  ASSERT_EQ(Load(bytes), std::nullopt);
  EXPECT_EQ(state_->HopUnits, 7);
  state_->AutoHop = true;
  ASSERT_EQ(Load(bytes), std::nullopt);
  // 100000 frames less 1023, divided by 800, give 123.7, cut to 123.
  EXPECT_EQ(state_->HopUnits, 123);
}

TEST(OptimumTest, DividesTheUsableFramesByTheViewsDivisorTruncatingTowardZero) {
  struct Case {
    int32_t frame_total, fft_last, graphic_mode, hop;
  };
  // The expected values fit (frames - fft_last) / divisor, with a divisor of 400 in mode 1, 800 in
  // mode 2 and 200 in mode 3: 98977 / 200 gives 494. Modes 0 and 7 fit 800 with nothing
  // subtracted, so 100000 gives 125. Cutting toward zero makes -523 / 800 come out as 0 and not
  // -1. For INT32_MIN in mode 3 the difference is -2147484671, below the 32-bit range; wrapped
  // around, it would give a positive result.
  const Case cases[] = {
      {100000, 1023, 2, 123},
      {100000, 1023, 1, 247},
      {100000, 1023, 3, 494},
      {500, 1023, 1, -1},
      {500, 1023, 2, 0},
      {500, 1023, 3, -2},
      {100000, 1023, 0, 125},
      {-1, 1023, 2, -1},
      {INT32_MIN, 1023, 3, -10737423},
      {INT32_MIN, 1023, 7, -2684354},
      // Longer than the store: reckoned over the 700000 frames stored.
      {700001, 1023, 2, 873},
      {2880000, 1023, 2, 873},     // 60 s at 48 kHz
      {158760000, 1023, 1, 1747},  // an hour at 44.1 kHz
      {2880000, 127, 3, 3499},
  };
  // One state serves all cases, as each of them sets all three inputs anew.
  auto state = NewAnalysisState();
  for (const Case& c : cases) {
    state->FrameTotal = c.frame_total;
    state->FftLast = c.fft_last;
    state->GraphicMode = c.graphic_mode;
    EXPECT_EQ(Optimum(*state), c.hop) << c.frame_total << " in mode " << c.graphic_mode;
  }
}

TEST(DurationTextTest, HasOneDecimalInAFieldOfFour) {
  EXPECT_EQ(DurationText(110250, 44100), " 2.5 s");
  // 544194 / 44100 is 12.34, shown with one decimal as 12.3. Two digits before the point fill the
  // field, so no space leads.
  EXPECT_EQ(DurationText(544194, 44100), "12.3 s");
  EXPECT_EQ(DurationText(0, 8000), " 0.0 s");
  EXPECT_EQ(DurationText(3, 2), " 1.5 s");
}

// Adds files on disk to the fixture above. Tests put the path into state_->FileName and call
// OpenWavefile, which throws its errors, so the tests catch them themselves.
class WavFileTest : public WavReaderTest {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return temp_.Write(name, bytes);
  }

  test::TempDir temp_{"sonavel-wav-test"};
  // Refers to the path that temp_ owns, so temp_ has to be declared first.
  const std::filesystem::path& dir_ = temp_.Path();
  // Bound to window_ of the base class, which is built before this member. It serves all loads of
  // a test, where Load makes a new observer each time.
  WindowLoadObserver observer_{window_};
};

TEST_F(WavFileTest, TheOpenTestTellsWhetherAndWhyAFileCannotBeOpened) {
  const std::string fifo = (dir_ / "pipe.wav").string();
  // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
  // here, so a plain open would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::optional<std::string> problem;
  };
  // Only the kind of file and whether it opens are judged, not the content: three bytes that are
  // no WAV file have no problem here.
  const Case cases[] = {
      {Write("any.bin", {1, 2, 3}), std::nullopt},
      {(dir_ / "missing.wav").string(), "No such file or directory"},
      {dir_.string(), "Is a directory"},  // a folder opens for reading, but holds no sound
      {"", "No such file or directory"},
      {fifo, "not a regular file"},  // refused at once: nothing writes to it
      {"/dev/zero", "not a regular file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WavOpenProblem(c.path), c.problem) << c.path;
    EXPECT_EQ(WavFileOpens(c.path), !c.problem) << c.path;
  }
  // The load itself does not wait for a writer either.
  state_->FileName = fifo;
  try {
    OpenWavefile(*state_, kEnglishEdition, observer_);
    ADD_FAILURE() << "a FIFO must not load";
  } catch (const SonavelError& e) {
    EXPECT_STREQ(e.what(), "not a regular file");
  }
}

TEST_F(WavFileTest, ReadsFromDiskAcrossBlockBoundariesLikeFromMemory) {
  // 24-bit stereo frames of 6 bytes do not divide the read blocks evenly.
  std::vector<uint8_t> data;
  // Bytes 3 and 6 of a frame are the top bytes of the left and right sample, and they alone reach
  // the store. They change from frame to frame by 7 and 13, so a slip by a few bytes at a block
  // boundary shows up.
  for (int i = 0; i < 100001; ++i) {
    for (int b : {i & 0xFF, (i >> 8) & 0xFF, (i * 7) & 0xFF, 1, 2, (i * 13) & 0xFF})
      data.push_back(b);
  }
  auto bytes = WavBuilder().Pcm(2, 44100, 24).Chunk("LIST", 3, {1, 2, 3}).Data(data).Bytes();
  ASSERT_EQ(Load(bytes), std::nullopt);
  // Keeps positions 1 to 100001 of the load from memory, the reference for the load from disk.
  std::vector<uint8_t> left(state_->Samples[0] + 1, state_->Samples[0] + 100002);
  std::vector<uint8_t> right(state_->Samples[1] + 1, state_->Samples[1] + 100002);
  // Clears both channels, so that samples left by the first load cannot make the second look
  // right. It relies on the channels lying one behind the other with 700001 entries each, position
  // 0 included.
  std::fill_n(&state_->Samples[0][0], 2 * 700001, 0);

  state_->FileName = Write("stereo24.wav", bytes);
  OpenWavefile(*state_, kEnglishEdition, observer_);
  EXPECT_EQ(state_->SampleCount, 100001);
  EXPECT_TRUE(std::equal(left.begin(), left.end(), state_->Samples[0] + 1));
  EXPECT_TRUE(std::equal(right.begin(), right.end(), state_->Samples[1] + 1));
  // Checks the last frame against the formula too, as both loads could be wrong in the same way:
  // 700000 modulo 256 is 0x60, and with the top bit flipped 0xE0.
  EXPECT_EQ(state_->Samples[0][100001], (100000 * 7 & 0xFF) ^ 0x80);
  // A finished load must leave no open file behind in the state.
  EXPECT_EQ(state_->WavFile, nullptr);
}

TEST_F(WavFileTest, ClosesTheFileAndReportsErrorsOfAFileThatVanishedOrEndsEarly) {
  state_->FileName = (dir_ / "gone.wav").string();
  try {
    OpenWavefile(*state_, kEnglishEdition, observer_);
    ADD_FAILURE() << "a missing file must not load";
  } catch (const SonavelError& e) {
    EXPECT_STREQ(e.what(), "No such file or directory");
  }
  // Set even though the file could not be opened, as with the refused files above.
  EXPECT_TRUE(state_->DataLoaded);

  auto bytes = WavBuilder().Pcm(1, 8000, 16).Data(Int16Samples({1, 2, 3})).Bytes();
  // Five of the six data bytes remain, so two frames are whole and the third is cut.
  bytes.pop_back();
  state_->FileName = Write("short.wav", bytes);
  try {
    OpenWavefile(*state_, kGermanEdition, observer_);
    ADD_FAILURE() << "a cut file must not load";
  } catch (const SonavelError& e) {
    EXPECT_STREQ(e.what(), "Versuch hinter dem Dateiende zu lesen");
  }
  // The file has to be closed on the way out through the exception as well, not only after a good
  // load.
  EXPECT_EQ(state_->WavFile, nullptr);
  EXPECT_EQ(state_->SampleCount, 2);
}

}  // namespace
}  // namespace sonavel
