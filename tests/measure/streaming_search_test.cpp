// The search over a stream, fed through a window that slides along it,
// against the search of the whole recording at once.
#include "measure/streaming_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "measure/measure_tuning.h"
#include "measure/sound_ring.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

TEST(StreamingSearchTest, SlidingWindowFindsTheWholeRecordingsCandidates) {
  flyby::FlybyOptions o;
  o.seconds = 14;
  o.pass_time_s = 8;
  o.rate = 22050;
  const std::vector<double> sound = flyby::Simulate(o)[0];
  const std::vector<float> samples(sound.begin(), sound.end());

  SoundRing all(1, static_cast<int64_t>(samples.size()));
  all.Append(samples.data(), static_cast<int64_t>(samples.size()));
  HeldWindow whole(o.rate, 1);
  whole.CopyFrom(all);
  StreamingSearch at_once(o.rate, 30, 9000, kTuning.window_s);
  at_once.Add(whole, 0);
  const std::vector<PassCandidate> expected =
      at_once.Candidates(kTuning.min_score, kTuning.most_passes, 0);
  ASSERT_FALSE(expected.empty());
  EXPECT_NEAR(expected[0].closest_s, o.pass_time_s, 0.3);

  // Blocks of an odd length through a ring of 3 s, searched after each:
  // every frame is made once, from the samples it covers.
  struct Case {
    int block;
    int searched_every;
  };
  for (const Case c : {Case{1234, 1}, Case{4410, 5}}) {
    SCOPED_TRACE(c.block);
    SoundRing ring(1, 3 * o.rate);
    HeldWindow window(o.rate, 1);
    StreamingSearch streaming(o.rate, 30, 9000, kTuning.window_s);
    int blocks = 0;
    for (size_t at = 0; at < samples.size(); at += c.block) {
      ring.Append(samples.data() + at, std::min<int64_t>(c.block, samples.size() - at));
      if (++blocks % c.searched_every != 0 && at + c.block < samples.size()) continue;
      window.CopyFrom(ring);
      streaming.Add(window, window.FirstFrame());
    }
    const std::vector<PassCandidate> found =
        streaming.Candidates(kTuning.min_score, kTuning.most_passes, 0);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_DOUBLE_EQ(found[i].closest_s, expected[i].closest_s);
      EXPECT_DOUBLE_EQ(found[i].guard_s, expected[i].guard_s);
      EXPECT_DOUBLE_EQ(found[i].score, expected[i].score);
    }
  }
}

}  // namespace
}  // namespace sonavel
