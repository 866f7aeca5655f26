// What a decoded recording keeps in memory: the mix alone where the
// measurement reads nothing else, and a plan of its size before decoding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/errors.h"
#include "decode/ffmpeg_decoder.h"
#include "decode/recording_plan.h"
#include "measure/measure_samples.h"
#include "support/temp_dir.h"
#include "wav/open_recording.h"

namespace sonavel {
namespace {

class KeptRecordingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir_ = new test::TempDir("sonavel-kept-recording"); }
  static void TearDownTestSuite() { delete dir_; }

  // Two seconds at 48 kHz: 440 Hz on the left, 1 kHz quieter on the right,
  // written by the ffmpeg program with `output` options.
  static std::string Stereo(const std::string& name, const std::string& output) {
    const std::string path = dir_->PathOf(name);
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=48000:"
        "duration=2 -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=2 "
        "-filter_complex \"[1]volume=0.3[r];[0][r]join=inputs=2:channel_layout=stereo\" " +
        output + " " + path;
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not run: " << command;
    return path;
  }

  static std::unique_ptr<AnalysisState> Load(const std::string& path, FfmpegDecoder::Kept kept) {
    auto state = NewAnalysisState();
    state->FileName = path;
    FfmpegDecoder decoder(kept);
    LoadObserver quiet;
    OpenRecording(*state, kEnglishEdition, quiet, &decoder);
    return state;
  }

  static inline test::TempDir* dir_ = nullptr;
};

std::vector<float> Mix(const RecordingSamples& recording) {
  std::vector<float> mix(static_cast<size_t>(recording.Frames()));
  recording.Read(0, 0, recording.Frames(), mix.data());
  if (recording.Channels() < 2) return mix;
  std::vector<float> other(mix.size());
  recording.Read(1, 0, recording.Frames(), other.data());
  for (size_t i = 0; i < mix.size(); ++i) mix[i] = 0.5f * (mix[i] + other[i]);
  return mix;
}

TEST_F(KeptRecordingTest, AFloatRecordingKeepsOnlyTheMixTheMeasurementReadsToTheBit) {
  struct Case {
    const char* name;
    const char* output;
    int kept_channels;  // with the mix alone kept
  };
  const Case cases[] = {
      {"24bit.flac", "-c:a flac -sample_fmt s32", 1},  // kept in float: the mix halves it
      {"float.wav", "-c:a pcm_f32le -f w64", 1},
      {"16bit.flac", "-c:a flac -sample_fmt s16", 2},  // both in 16 bits take no more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Stereo(c.name, c.output);
    const auto both = Load(path, FfmpegDecoder::Kept::FirstTwo);
    const auto mixed = Load(path, FfmpegDecoder::Kept::Mix);
    ASSERT_EQ(both->Recording.Channels(), 2);
    EXPECT_EQ(mixed->Recording.Channels(), c.kept_channels);
    EXPECT_EQ(mixed->Recording.SamplePrecision(), both->Recording.SamplePrecision());
    ASSERT_EQ(mixed->Recording.Frames(), 96000);
    EXPECT_EQ(Mix(mixed->Recording), Mix(both->Recording));
  }
}

TEST_F(KeptRecordingTest, ThePlanTellsTheKeptBytesBeforeDecoding) {
  const std::string flac = Stereo("plan.flac", "-c:a flac -sample_fmt s16");
  const std::string float_flac = Stereo("plan24.flac", "-c:a flac -sample_fmt s32");
  // A VBR MP3 without the header that states its length: only estimated.
  const std::string mp3 = Stereo("plan.mp3", "-c:a libmp3lame -q:a 4 -write_xing 0");
  const std::string text = dir_->Write("notes.txt", {'n', 'o', ' ', 's', 'o', 'u', 'n', 'd'});
  struct Case {
    std::string path;
    bool mix;
    uint64_t bytes;  // 2 s at 48 kHz
    bool stated;
  };
  const Case cases[] = {
      {flac, false, 96000 * 4, true},  // two channels of 16 bits
      {flac, true, 96000 * 4, true},       {float_flac, false, 96000 * 8, true},  // two of float
      {float_flac, true, 96000 * 4, true},                                        // their mix
      {mp3, false, 96000 * 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto plan = PlanKeptRecording(c.path, kEnglishEdition, c.mix);
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->known);
    EXPECT_EQ(plan->stated, c.stated);
    // An estimate from the bit rate is near; a stated length exact.
    EXPECT_NEAR(double(plan->bytes), double(c.bytes), c.stated ? 0.0 : 0.25 * c.bytes);
  }
  EXPECT_FALSE(PlanKeptRecording(text, kEnglishEdition, false).has_value());
  EXPECT_FALSE(PlanKeptRecording(dir_->PathOf("missing.flac"), kEnglishEdition, false).has_value());
}

}  // namespace
}  // namespace sonavel
