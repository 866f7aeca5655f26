// A plan of what a decoded recording will keep in memory, made before decoding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "decode/recording_plan.h"
#include "support/temp_dir.h"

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

  static inline test::TempDir* dir_ = nullptr;
};

TEST_F(KeptRecordingTest, ThePlanTellsTheKeptBytesBeforeDecoding) {
  const std::string flac = Stereo("plan.flac", "-c:a flac -sample_fmt s16");
  const std::string float_flac = Stereo("plan24.flac", "-c:a flac -sample_fmt s32");
  // A VBR MP3 without the header that states its length: only estimated.
  const std::string mp3 = Stereo("plan.mp3", "-c:a libmp3lame -q:a 4 -write_xing 0");
  const std::string text = dir_->Write("notes.txt", {'n', 'o', ' ', 's', 'o', 'u', 'n', 'd'});
  struct Case {
    std::string path;
    uint64_t bytes;  // 2 s at 48 kHz
    bool stated;
  };
  const Case cases[] = {
      {flac, 96000 * 4, true},        // two channels of 16 bits
      {float_flac, 96000 * 8, true},  // two of float
      {mp3, 96000 * 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto plan = PlanKeptRecording(c.path, kEnglishEdition);
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->known);
    EXPECT_EQ(plan->stated, c.stated);
    // An estimate from the bit rate is near; a stated length exact.
    EXPECT_NEAR(double(plan->bytes), double(c.bytes), c.stated ? 0.0 : 0.25 * c.bytes);
  }
  EXPECT_FALSE(PlanKeptRecording(text, kEnglishEdition).has_value());
  EXPECT_FALSE(PlanKeptRecording(dir_->PathOf("missing.flac"), kEnglishEdition).has_value());
}

}  // namespace
}  // namespace sonavel
