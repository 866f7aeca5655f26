/*
 * Checks that a rough click in time and frequency is snapped to the line really there. Each test
 * synthesises a tone in white noise from a fixed seed, hands the recording to a LineSnapper and
 * judges the optional line it returns: the true frequency when the click is near the tone, nothing
 * in bare noise.
 */
#include "measure/line_snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace sonavel {
namespace {

constexpr int kRate = 44100;

// A tone gliding from `start_hz` at `glide_hz_per_s` in white noise, mono float.
RecordingSamples Glide(double start_hz, double glide_hz_per_s, double noise, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> gauss(0.0f, static_cast<float>(noise));
  RecordingSamples r;
  r.Reset(1, kRate, RecordingSamples::Precision::Float);
  std::vector<float> samples(2 * kRate);
  for (size_t n = 0; n < samples.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    // The frequency is the phase's slope over 2 pi, start_hz + glide_hz_per_s * t. The 0.5 comes
    // from integrating the glide; without it the tone would glide twice as fast.
    const double phase = 2 * M_PI * (start_hz * t + 0.5 * glide_hz_per_s * t * t);
    samples[n] = static_cast<float>(0.2 * std::sin(phase)) + gauss(random);
  }
  r.AppendFloat(samples.data(), static_cast<int64_t>(samples.size()));
  return r;
}

TEST(LineSnapTest, GivesTheGlidingLinesFrequencyAtTheMomentWithinItsOwnUncertainty) {
  // 2000 Hz gliding up 40 Hz/s: 2040 Hz at 1 s. A click 25 Hz off still finds it.
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    const RecordingSamples recording = Glide(2000, 40, 0.05, seed);
    LineSnapper snapper(recording);
    const std::optional<SnappedLine> line = snapper.Snap(1.0, 2065, 60);
    ASSERT_TRUE(line) << seed;
    EXPECT_NEAR(line->hz, 2040.0, 3 * line->sigma_hz) << seed;
    EXPECT_LT(line->sigma_hz, 0.5) << seed;
    EXPECT_GE(line->frames, 15) << seed;
  }
}

TEST(LineSnapTest, FindsNoLineInNoiseAlone) {
  const RecordingSamples recording = Glide(2000, 0, 0.05, 9);
  LineSnapper snapper(recording);
  int found = 0;
  // The grid starts at 4000 Hz to stay well clear of the tone at 2000 Hz.
  for (double t = 0.2; t < 1.8; t += 0.1)
    for (double hz = 4000; hz < 15000; hz += 500) found += snapper.Snap(t, hz, 60).has_value();
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(snapper.Snap(1.0, 2010, 60).has_value());  // the tone itself
}

}  // namespace
}  // namespace sonavel
