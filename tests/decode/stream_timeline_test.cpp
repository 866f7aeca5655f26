// The silence put in where a stream's time stamps jump: stamps in a
// millisecond time base, a recording of 48 kHz, frames of 20 ms (960 frames).
#include "decode/stream_timeline.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <gtest/gtest.h>

#include <vector>

namespace sonavel {
namespace {

constexpr int kRate = 48000;
// At 48 kHz one stamp unit is 48 frames, which is why expected silences are written as
// milliseconds times 48.
constexpr AVRational kMilliseconds = {1, 1000};

struct Step {
  int64_t stamp;  // ms
  bool after_damage;
  int64_t silence;  // frames expected before this frame
};

struct TimelineCase {
  const char* name;
  std::vector<Step> steps;  // each frame holds 960 frames of sound
};

// Each silence is the stamp minus the time already kept. After frames at 0 and 20 ms, 40 ms are
// kept, so stamp 600040 leaves 600000 ms to fill. A backward or overlong jump adds nothing and
// restarts the reckoning there: after 5000, 20 and 40, the next stamp due is 60, so 1060 needs
// 1000 ms.
const TimelineCase kCases[] = {
    {
        "steady frames need nothing",
        {{0, false, 0}, {20, false, 0}, {40, false, 0}},
    },
    {"stamps rounded to the millisecond need nothing",
     {{0, false, 0}, {21, false, 0}, {40, false, 0}, {59, false, 0}}},
    {"a jitter of 50 ms is no pause", {{0, false, 0}, {70, false, 0}}},
    {"a jump of 10 minutes is filled to the frame",
     {{0, false, 0}, {20, false, 0}, {600040, false, 600000 * 48}, {600060, false, 0}}},
    {"after a damaged block its 96 ms are filled",
     {{0, false, 0}, {116, true, 96 * 48}, {136, false, 0}}},
    {"stamps that go back keep the sound in order",
     {{5000, false, 0}, {20, false, 0}, {40, false, 0}, {1060, false, 1000 * 48}}},
    {"a jump of more than an hour is left out",
     {{0, false, 0}, {3700000, false, 0}, {3700020, false, 0}}},
    {"a frame without a stamp is kept where it falls",
     {{0, false, 0}, {AV_NOPTS_VALUE, false, 0}, {40, false, 0}}},
};

TEST(StreamTimelineTest, SilenceFillsTheJumpsOfTheTimeStampsAndNothingElse) {
  for (const TimelineCase& c : kCases) {
    SCOPED_TRACE(c.name);
    StreamTimeline timeline(kMilliseconds, kRate);
    int64_t kept = 0;
    for (const Step& step : c.steps) {
      const int64_t silence = timeline.SilenceBefore(step.stamp, kept, step.after_damage);
      EXPECT_EQ(silence, step.silence) << "at stamp " << step.stamp;
      // The silence counts as kept too; without it the next step would see the same jump again.
      kept += silence + 960;
    }
  }
}

TEST(StreamTimelineTest, TellsWhatItFilledAndWhatWasTooLong) {
  StreamTimeline timeline(kMilliseconds, kRate);
  int64_t kept = 0;
  // The silence field is not compared here; only the totals below are.
  for (const Step& step : {Step{0, false, 0}, Step{20, false, 0}, Step{3040, false, 0},
                           Step{3060, true, 0}, Step{3176, true, 0}, Step{5000000, false, 0}}) {
    kept += timeline.SilenceBefore(step.stamp, kept, step.after_damage) + 960;
  }
  EXPECT_EQ(timeline.FilledJumps(), 1);  // the damaged block's time is told with the damage
  // Stamp 3040 comes when 40 is due, giving 3000 ms; the 96 ms before stamp 3176 follow damage and
  // stay out of this sum.
  EXPECT_EQ(timeline.FilledFrames(), 3000 * 48);
  // The position is counted in kept frames: two frames of sound precede the silence.
  EXPECT_EQ(timeline.FirstFilledAt(), 2 * 960);
  EXPECT_EQ(timeline.LongJumps(), 1);
  EXPECT_GT(timeline.FirstLongJumpFrames(), StreamTimeline::kLongestFilledSeconds * kRate);
}

}  // namespace
}  // namespace sonavel
