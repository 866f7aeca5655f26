// A listening run whose input goes away mid-stream, through a scripted
// input: ALSA's test devices cannot be made to fail mid-stream.
#include "capture/listening_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "controls/edition.h"
#include "support/program_run.h"
#include "support/scripted_capture_reader.h"
#include "support/temp_dir.h"

namespace sonavel {
namespace {

// Keeps every block it is handed.
struct KeptBlocks : LiveListener {
  // The samples are interleaved in two channels, hence two values per frame. The frames of each
  // call are kept too, since the joined samples no longer show where a block was cut.
  void Samples(const int16_t* interleaved, int frames) override {
    samples.insert(samples.end(), interleaved, interleaved + frames * 2);
    blocks.push_back(frames);
  }
  std::vector<int16_t> samples;
  std::vector<int> blocks;
};

struct RunResult {
  int64_t frames = 0;
  std::optional<std::string> failure;
  std::vector<int16_t> file_samples;  // those the file's header counts
  KeptBlocks seen;
};

// Each entry of the plan is what one read gives, a frame count or a negative error; after is what
// the reads give once the plan is used up.
RunResult RunOn(std::vector<long> plan, long after, int64_t limit) {
  test::TempDir dir("listening-run");
  SoundInput input(std::make_unique<test::ScriptedCaptureReader>(std::move(plan), after),
                   kEnglishEdition.Capture);
  std::string error;
  auto file = LiveRecordingFile::Create(dir.Path().string(), 8000, 2, std::time(nullptr), error);
  EXPECT_TRUE(file) << error;
  std::vector<std::string> notices;
  ListeningRun run(input, limit, [&notices](const std::string& n) { notices.push_back(n); });
  RecordingListener recording(*file, run);
  RunResult r;
  run.Add(recording);
  run.Add(r.seen);
  r.frames = run.Run();
  // Run has returned by now, so this is the run's final state: empty if the limit ended it, the
  // device's message if the reader's error did.
  r.failure = input.Failure();
  // Neither plan holds an overrun, so there is nothing to tell on the way.
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(file->Close()) << file->Error();
  const std::vector<uint8_t> bytes = test::ReadFileBytes(file->Path());
  // The count comes from the file's size: all that follows the 44 bytes of header, at two bytes a
  // sample.
  r.file_samples.resize((bytes.size() - 44) / 2);
  // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
  if (!r.file_samples.empty())
    std::memcpy(r.file_samples.data(), bytes.data() + 44, r.file_samples.size() * 2);
  return r;
}

TEST(ListeningRunTest, WhenTheInputGoesAwayTheRecordingKeepsAllCapturedAndTheRunSaysWhy) {
  // INT64_MAX stands for no limit, so only the error can end the run, after 64 + 64 + 30 = 158
  // frames.
  const RunResult r = RunOn({64, 64, 30}, -ENODEV, INT64_MAX);
  EXPECT_EQ(r.frames, 158);
  EXPECT_EQ(r.file_samples, test::CountingSamples(158 * 2));
  EXPECT_EQ(r.seen.samples, r.file_samples);
  EXPECT_EQ(r.seen.blocks, (std::vector<int>{64, 64, 30}));
  ASSERT_TRUE(r.failure.has_value());
  EXPECT_EQ(*r.failure,
            "The sound input \"usb-mic\" went away while listening; the sound captured up to "
            "then is kept");
}

TEST(ListeningRunTest, TheFrameLimitCutsTheBlockThatReachesIt) {
  // More blocks than the queue holds: the input is still going when the run ends.
  const RunResult r = RunOn(std::vector<long>(100000, 64), -ENODEV, 150);
  EXPECT_EQ(r.frames, 150);
  // Two whole blocks make 128 frames, which leaves 22 of the third block's 64 up to the limit of
  // 150. The listeners get the cut block, not the whole one.
  EXPECT_EQ(r.seen.blocks, (std::vector<int>{64, 64, 22}));
  EXPECT_EQ(r.file_samples, test::CountingSamples(150 * 2));
  EXPECT_FALSE(r.failure.has_value());
}

}  // namespace
}  // namespace sonavel
