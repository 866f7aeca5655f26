// The capture thread's handling of what a device gives, through a stand-in
// reader: ALSA's test devices cannot be made to fail mid-stream.
#include "capture/sound_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "capture/block_queue.h"
#include "controls/edition.h"
#include "support/scripted_capture_reader.h"

namespace sonavel {
namespace {

using test::CountingSamples;
using test::ScriptedCaptureReader;

// What one run of the capture thread handed out, until the reader's error ends it.
struct Outcome {
  std::vector<int16_t> samples;
  std::vector<std::string> notices;
  std::optional<std::string> failure;
  // Stays apart from the notices: it is the input's own count, read after the run.
  int overruns = 0;
  bool ended = false;
};

// Starts the capture thread, empties the queue on this thread until the end callback closes it,
// then stops the input and reads its state. The plan must lead to an error that ends the run, or
// the loop would not finish.
Outcome RunUntilTheEnd(std::vector<long> plan, long after, const Edition& edition) {
  auto reader = std::make_unique<ScriptedCaptureReader>(std::move(plan), after);
  SoundInput input(std::move(reader), edition.Capture);
  Outcome o;
  // Room for about a million frames, far more than the short plans give, so Push does not have to
  // wait.
  BlockQueue queue(2, 1 << 20);
  std::mutex lock;
  input.Start([&queue](const int16_t* s, int frames) { queue.Push(s, frames); },
              [&](const std::string& message) {
                // The notices are written from the capture thread; the test reads them only after
                // Stop.
                const std::lock_guard<std::mutex> hold(lock);
                o.notices.push_back(message);
              },
              [&] {
                o.ended = true;
                // Pop still hands out the blocks that are queued and only then returns false,
                // which ends the loop below with nothing lost.
                queue.Close();
              });
  for (std::vector<int16_t> block; queue.Pop(block);)
    o.samples.insert(o.samples.end(), block.begin(), block.end());
  input.Stop();
  o.failure = input.Failure();
  o.overruns = input.Overruns();
  return o;
}

// The parameter is the negative error code that the reader gives after its last block.
class DeviceGoneTest : public ::testing::TestWithParam<long> {};

TEST_P(DeviceGoneTest, TheBlocksBeforeTheDeviceWentAwayAreKeptAndTheRunEndsSayingSo) {
  const Outcome o = RunUntilTheEnd({64, 64, 30}, GetParam(), kEnglishEdition);
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.samples, CountingSamples((64 + 64 + 30) * 2));
  ASSERT_TRUE(o.failure.has_value());
  EXPECT_EQ(*o.failure,
            "The sound input \"usb-mic\" went away while listening; the sound captured up to "
            "then is kept");
}

// All of these count as the device having gone and give the same message, unlike -EINVAL further
// down, which is told with the system's own words.
INSTANTIATE_TEST_SUITE_P(Errors, DeviceGoneTest,
                         ::testing::Values(-ENODEV, -EBADFD, -ENXIO, -EIO, -ESHUTDOWN));

TEST(SoundInputTest, TheGermanEditionSaysItInGerman) {
  const Outcome o = RunUntilTheEnd({64}, -ENODEV, kGermanEdition);
  ASSERT_TRUE(o.failure.has_value());
  EXPECT_EQ(*o.failure,
            "Der Toneingang \"usb-mic\" ist während des Zuhörens verschwunden; der bis dahin "
            "aufgenommene Ton bleibt erhalten");
}

TEST(SoundInputTest, OverrunsAreRecoveredCountedAndToldWhileListeningGoesOn) {
  auto reader = std::make_unique<ScriptedCaptureReader>(
      std::vector<long>{64, -EPIPE, 64, -EPIPE, 10}, -ENODEV);
  // The input takes ownership of the reader, so this plain pointer is kept to look at its record
  // later; it is good only while the input lives.
  ScriptedCaptureReader* seen = reader.get();
  SoundInput input(std::move(reader), kEnglishEdition.Capture);
  std::vector<int16_t> samples;
  std::vector<std::string> notices;
  std::mutex lock;
  BlockQueue queue(2, 1 << 20);
  input.Start([&queue](const int16_t* s, int frames) { queue.Push(s, frames); },
              [&](const std::string& message) {
                const std::lock_guard<std::mutex> hold(lock);
                notices.push_back(message);
              },
              [&queue] { queue.Close(); });
  for (std::vector<int16_t> block; queue.Pop(block);)
    samples.insert(samples.end(), block.begin(), block.end());
  input.Stop();
  // The counting goes on across both overruns: 64 + 64 + 10 frames in two channels are 276 samples
  // without a gap or a repeat.
  EXPECT_EQ(samples, CountingSamples((64 + 64 + 10) * 2));
  EXPECT_EQ(input.Overruns(), 2);
  EXPECT_EQ(seen->recovered, (std::vector<int>{-EPIPE, -EPIPE}));
  // One notice for each overrun, with the count so far: the second one says 2 times.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1],
            "Sound from \"usb-mic\" was lost because the computer fell behind (2 times so far); "
            "listening goes on");
}

TEST(SoundInputTest, AnotherErrorEndsTheRunWithTheSystemsReason) {
  const Outcome o = RunUntilTheEnd({64}, -EINVAL, kEnglishEdition);
  // The 64 frames read before the error are still handed out, as 128 samples.
  EXPECT_EQ(o.samples.size(), 128u);
  ASSERT_TRUE(o.failure.has_value());
  EXPECT_EQ(*o.failure, "Listening on the sound input \"usb-mic\" failed: Invalid argument");
}

TEST(SoundInputTest, StopEndsAnEndlessInputWithoutAFailure) {
  // An input that never ends: a block each read.
  std::vector<long> plan(1000000, 16);
  auto reader = std::make_unique<ScriptedCaptureReader>(std::move(plan), -ENODEV);
  SoundInput input(std::move(reader), kEnglishEdition.Capture);
  BlockQueue queue(2, 256);  // full after 16 blocks: the thread waits in Push
  bool ended = false;
  input.Start([&queue](const int16_t* s, int frames) { queue.Push(s, frames); },
              [](const std::string&) {}, [&ended] { ended = true; });
  std::vector<int16_t> block;
  // Waits until the thread has delivered a block, so that Stop meets a run that is under way. One
  // block of 16 frames is 32 samples.
  ASSERT_TRUE(queue.Pop(block));
  EXPECT_EQ(block, CountingSamples(32));
  queue.Close();  // as the command does before Stop: a waiting Push returns
  input.Stop();
  // The end callback comes after a stop as well as after an error, so whoever waits for it is
  // released both ways. Only the failure tells the two apart.
  EXPECT_TRUE(ended);
  EXPECT_FALSE(input.Failure().has_value());
}

}  // namespace
}  // namespace sonavel
