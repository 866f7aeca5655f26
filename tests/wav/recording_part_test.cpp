// The whole recording kept at full precision, and the part of it the store holds.
#include "wav/recording_part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/errors.h"
#include "support/wav_builder.h"
#include "wav/open_recording.h"
#include "wav/sample_store.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

using test::WavBuilder;

// Frame i's left sample walks through every 16-bit value; the right one runs backwards.
int16_t LeftAt(int64_t i) { return static_cast<int16_t>(i * 7919); }
// The product is formed in 64 bits and only then cut to 16: RightAt(1) is -104729 + 131072 =
// 26343. The factor is odd, so 65536 frames in a row give 65536 different values.
int16_t RightAt(int64_t i) { return static_cast<int16_t>(-i * 104729); }

// Interleaves left and right as a stereo data chunk holds them, four bytes a frame.
std::vector<uint8_t> StereoRamp(int64_t frames) {
  std::vector<int16_t> values;
  for (int64_t i = 0; i < frames; ++i) {
    values.push_back(LeftAt(i));
    values.push_back(RightAt(i));
  }
  return test::Int16Samples(values);
}

// The expected store value, worked out apart from the code under test. It has to be floor: -1 /
// 256.0 goes down to -1 and gives 127, where integer division would give 0 and so 128.
uint8_t Reduced(int16_t v) { return static_cast<uint8_t>(std::floor(v / 256.0) + 128); }

// Gives each test a fresh state and fills it through the real reader, so the kept recording and
// the 8-bit store come from the same bytes and can be compared.
class RecordingPartTest : public ::testing::Test {
 protected:
  void Load(const std::vector<uint8_t>& bytes) {
    SpanByteSource source(bytes);
    LoadObserver quiet;
    ReadWavefile(*s_, kEnglishEdition, source, quiet);
  }
  std::unique_ptr<AnalysisState> s_ = NewAnalysisState();
};

TEST_F(RecordingPartTest, AWavFileIsKeptWholeAndAnyPartReloadsTheStoreAsTheReaderWould) {
  // More frames than the store holds, so there are several parts to choose from.
  constexpr int64_t kFrames = 1000000;
  Load(WavBuilder().Pcm(2, 44100, 16).Data(StereoRamp(kFrames)).Bytes());
  const RecordingSamples& r = s_->Recording;
  ASSERT_EQ(r.Frames(), kFrames);
  EXPECT_EQ(r.Channels(), 2);
  EXPECT_EQ(r.SamplePrecision(), RecordingSamples::Precision::Int16);
  EXPECT_EQ(s_->SampleCount, kMaxSamples);
  EXPECT_TRUE(HasParts(*s_));

  // The part at 0 comes back exactly as the reader stored it from the bytes.
  std::vector<uint8_t> read_left(s_->Samples[0] + 1, s_->Samples[0] + kMaxSamples + 1);
  // The reader's bytes were copied out before this call because StorePart writes over the same
  // array; compared afterwards, the store would only be measured against itself.
  StorePart(*s_, 0);
  EXPECT_TRUE(std::equal(read_left.begin(), read_left.end(), s_->Samples[0] + 1));

  // Further parts, and one asked for past the end, which stops at the last whole part.
  for (const int64_t asked : {int64_t{123457}, int64_t{900000}}) {
    SCOPED_TRACE(asked);
    StorePart(*s_, asked);
    // A part is moved back so that it is still full: 900000 would leave only 100000 frames, fewer
    // than kMaxSamples.
    const int64_t first = std::min(asked, kFrames - kMaxSamples);
    EXPECT_EQ(s_->PartStart, first);
    EXPECT_EQ(s_->SampleCount, kMaxSamples);
    // The first slot, one in the middle and the last. The store counts from 1, so slot p holds
    // frame first + p - 1.
    for (int64_t p : {int64_t{1}, int64_t{65536}, int64_t{kMaxSamples}}) {
      EXPECT_EQ(s_->Samples[0][p], Reduced(LeftAt(first + p - 1))) << p;
      EXPECT_EQ(s_->Samples[1][p], Reduced(RightAt(first + p - 1))) << p;
    }
  }
  // Left without initial values: the zero expected in x[2] has to be written by Read itself, which
  // fills up the part of a request beyond the last frame.
  float x[3];
  r.Read(1, kFrames - 2, 3, x);
  EXPECT_EQ(x[0], RightAt(kFrames - 2) / 32768.0f);
  EXPECT_EQ(x[2], 0.0f);  // past the end
}

TEST_F(RecordingPartTest, TheReductionOfAnyKeptPrecisionIsTheReadersOwn) {
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    RecordingSamples::Precision precision;
  };
  std::vector<uint8_t> u8, s24, f32;
  std::vector<float> floats;
  for (int i = 0; i < 5000; ++i) {
    // 37 is odd, so the values pass through all 256 bytes.
    u8.push_back(static_cast<uint8_t>(i * 37));
    const int64_t v = (int64_t{i} * 2654435) & 0xFFFFFF;
    // Lowest byte first, as WAV stores it: for i = 1, v = 0x2880E3 becomes E3 80 28.
    for (int b = 0; b < 3; ++b) s24.push_back(static_cast<uint8_t>(v >> (8 * b)));
    floats.push_back(std::sin(i * 0.01f) * 1.2f);  // some beyond full scale
  }
  f32 = test::Float32Samples(floats);
  const Row rows[] = {
      {"u8", WavBuilder().Pcm(1, 8000, 8).Data(u8).Bytes(), RecordingSamples::Precision::Int16},
      {"s24", WavBuilder().Pcm(1, 8000, 24).Data(s24).Bytes(), RecordingSamples::Precision::Float},
      {"f32", WavBuilder().Fmt(3, 1, 8000, 32, 4).Data(f32).Bytes(),
       RecordingSamples::Precision::Float},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one state, so a load must also replace the precision and samples of the one
    // before: the second row turns Int16 into Float.
    Load(row.bytes);
    EXPECT_EQ(s_->Recording.SamplePrecision(), row.precision);
    // Slots 1 to 5000, copied before StorePart overwrites them.
    std::vector<uint8_t> read(s_->Samples[0] + 1, s_->Samples[0] + 5001);
    StorePart(*s_, 0);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), s_->Samples[0] + 1));
    EXPECT_EQ(s_->Samples[1][5000], 127);  // one channel: the second holds 127
  }
}

TEST_F(RecordingPartTest, ALongLoadTellsItsProgressInOrder) {
  struct Steps : LoadObserver {
    void Progress(double done) override { steps.push_back(done); }
    std::vector<double> steps;
  } progress;
  const auto bytes = WavBuilder().Pcm(2, 44100, 16).Data(StereoRamp(1000000)).Bytes();
  SpanByteSource source(bytes);
  ReadWavefile(*s_, kEnglishEdition, source, progress);
  ASSERT_GE(progress.steps.size(), 3u);
  // is_sorted lets equal neighbours pass, so a step may be reported twice but must not go back.
  EXPECT_TRUE(std::is_sorted(progress.steps.begin(), progress.steps.end()));
  EXPECT_GT(progress.steps.front(), 0.0);
  EXPECT_LE(progress.steps.back(), 1.0);
}

TEST_F(RecordingPartTest, AFileCutAfterTheStoresPartKeepsWhatItHasWithoutAnError) {
  // 900000 frames announced, 800000 there: the store's part is whole.
  auto bytes =
      WavBuilder().Pcm(2, 44100, 16).Chunk("data", 900000 * 4, StereoRamp(800000), false).Bytes();
  // 800000 frames of four bytes less one byte leave 799999 whole frames.
  bytes.pop_back();  // and the last frame is cut inside
  EXPECT_NO_THROW(Load(bytes));
  // FrameTotal keeps the number the header announced, while the recording counts the whole frames
  // that arrived.
  EXPECT_EQ(s_->FrameTotal, 900000);
  EXPECT_EQ(s_->Recording.Frames(), 799999);
}

TEST(RecordingSamplesTest, FloatSamplesInASixteenBitRecordingKeepTheirEightBitReduction) {
  RecordingSamples r;
  r.Reset(1, 48000, RecordingSamples::Precision::Int16);
  // Values where the way of rounding matters. Rounded to the nearest 16-bit step, -1e-9 would
  // become 0 and reduce to 128, but the float itself reduces to 127. 0.0078125 is exactly 1 / 128
  // and gives 129, while the value just below it gives 128.
  const std::vector<float> x = {0.0f,  -1e-9f, 0.5f,       -0.5f,      0.99999f,     1.5f,
                                -1.0f, -3.0f,  0.0078125f, 0.0078124f, std::nanf("")};
  r.AppendFloat(x.data(), static_cast<int64_t>(x.size()));
  // Asks for more than there is; the run stops at the last sample kept.
  const std::span<const int16_t> kept = r.Int16Run(0, 0, 100);
  ASSERT_EQ(kept.size(), x.size());
  for (size_t i = 0; i < x.size(); ++i)
    EXPECT_EQ(ReduceRecorded(kept[i]), ReduceFloatSample(x[i])) << "x = " << x[i];
}

TEST(RecordingSamplesTest, RunsStopAtBlocksAndLevelsFollowTheSound) {
  constexpr int kFrames = 600000;
  RecordingSamples r;
  r.Reset(2, 8000, RecordingSamples::Precision::Float);
  std::vector<float> frames;
  for (int i = 0; i < kFrames; ++i) {
    const float level = i < kFrames / 2 ? 0.5f : 0.0f;  // loud, then silent
    frames.push_back(level);
    // The opposite sign on the right tells the channels apart.
    frames.push_back(-level);
  }
  r.AppendFloat(frames.data(), kFrames);
  EXPECT_EQ(r.Frames(), kFrames);
  // The first run ends at the first block's end; reading across it is seamless.
  const auto block = static_cast<int64_t>(r.FloatRun(1, 0, kFrames).size());
  ASSERT_GT(block, 0);
  // Puts the block's end in the loud half, where the reads around it expect -0.5.
  ASSERT_LT(block, kFrames / 2);
  // A run is a view into one block, so only the 100 frames before its end come back; Read, below,
  // copies across the seam.
  EXPECT_EQ(r.FloatRun(1, block - 100, 1000).size(), 100u);
  std::vector<float> across(1000);
  r.Read(1, block - 100, 1000, across.data());
  EXPECT_TRUE(std::all_of(across.begin(), across.end(), [](float v) { return v == -0.5f; }));
  // One level per 1024 frames, the last one for a group that is not full: 600000 / 1024 = 585.9
  // gives 586.
  ASSERT_EQ(r.Levels().size(), (kFrames + 1023) / 1024u);
  EXPECT_FLOAT_EQ(r.Levels().front(), 0.5f);
  // 300000 / 1024 = 292.97, so level 291 is the last whose frames are all loud; level 292 already
  // reaches into the silence.
  EXPECT_FLOAT_EQ(r.Levels()[kFrames / 2 / 1024 - 1], 0.5f);
  EXPECT_FLOAT_EQ(r.Levels().back(), 0.0f);
  // Levels must shrink along with the frames: 150000 / 1024 = 146.5 leaves 147.
  r.Truncate(150000);
  EXPECT_EQ(r.Frames(), 150000);
  EXPECT_EQ(r.Levels().size(), (150000 + 1023) / 1024u);
  EXPECT_TRUE(r.FloatRun(0, 150000, 10).empty());
}

TEST(SniffTest, TheFirstBytesDecideTheReader) {
  // Builds a new source per call, so sniffing starts at the first byte each time.
  auto kind = [](std::vector<uint8_t> bytes) {
    SpanByteSource head(bytes);
    return SniffRecording(head);
  };
  using K = RecordingKind;
  const WavBuilder pcm = WavBuilder().Pcm(1, 8000, 16).Data({0, 0});
  EXPECT_EQ(kind(pcm.Bytes()), K::PcmWav);
  EXPECT_EQ(kind(WavBuilder().Fmt(3, 1, 8000, 32, 4).Data({}).Bytes()), K::PcmWav);
  // In an extensible header the inner format tag decides: 1 goes to the PCM reader, 0x11 in the
  // next line does not.
  EXPECT_EQ(kind(WavBuilder().Extensible(1, 2, 8000, 16).Data({}).Bytes()), K::PcmWav);
  EXPECT_EQ(kind(WavBuilder().Extensible(0x11, 2, 8000, 4).Data({}).Bytes()), K::OtherWav);
  EXPECT_EQ(kind(WavBuilder().Fmt(0x55, 1, 8000, 0, 1).Data({}).Bytes()), K::OtherWav);
  // The fmt chunk comes second here, so the sniffer has to walk the chunks to find it.
  EXPECT_EQ(kind(WavBuilder().Chunk("LIST", 3, {1, 2, 3}).Fmt(7, 1, 8000, 8, 1).Bytes()),
            K::OtherWav);
  // A header cut short or without fmt chunk: the WAV reader names the fault.
  std::vector<uint8_t> cut = pcm.Bytes();
  // Twelve bytes of RIFF header and half of the first chunk's name.
  cut.resize(14);
  EXPECT_EQ(kind(cut), K::PcmWav);
  EXPECT_EQ(kind(WavBuilder().Data({1, 2}).Bytes()), K::PcmWav);
  EXPECT_EQ(kind({'R', 'F', '6', '4', 0, 0, 0, 0}), K::OtherWav);
  EXPECT_EQ(kind({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}), K::OtherWav);
  EXPECT_EQ(kind({'f', 'L', 'a', 'C', 0, 0, 0, 34}), K::Other);
  EXPECT_EQ(kind({'R', 'I'}), K::Other);
  EXPECT_EQ(kind({}), K::Other);
}

}  // namespace
}  // namespace sonavel
