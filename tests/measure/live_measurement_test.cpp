// The live measurement against the measurement of the whole recording: a
// stream fed block by block gives the same passes, each once.
#include "measure/live_measurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "tools/flyby_simulator.h"
#include "tools/flyby_sound_file.h"

namespace sonavel {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 4800;  // a tenth of a second, as a sound card hands it

// Simulated passes one after another, each fading in and out over `fade_s`
// and followed by `gap_s` of quiet noise, as 16-bit samples: the tones of
// one pass never meet the next's.
std::vector<int16_t> Stream(const std::vector<flyby::FlybyOptions>& parts, double fade_s,
                            double gap_s) {
  std::vector<int16_t> samples;
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0.0, 0.01);
  auto put = [&](double x) {
    samples.push_back(static_cast<int16_t>(std::clamp(std::floor(x * 32768.0), -32768.0, 32767.0)));
  };
  for (const flyby::FlybyOptions& o : parts) {
    const std::vector<double> sound = flyby::Simulate(o)[0];
    const double fade = std::max(1.0, fade_s * o.rate);
    for (size_t i = 0; i < sound.size(); ++i) {
      const double edge = std::min({1.0, i / fade, (sound.size() - 1 - i) / fade});
      put(sound[i] * (0.5 - 0.5 * std::cos(M_PI * edge)));
    }
    for (int i = 0; i < gap_s * o.rate; ++i) put(noise(random));
  }
  return samples;
}

flyby::FlybyOptions Pass(double kmh, double seconds, uint32_t seed) {
  flyby::FlybyOptions o;
  o.speed_kmh = kmh;
  o.seconds = seconds;
  o.rate = kRate;
  o.seed = seed;
  return o;
}

RecordingSamples Whole(const std::vector<int16_t>& samples) {
  RecordingSamples r;
  r.Reset(1, kRate, RecordingSamples::Precision::Int16);
  r.AppendInt16(samples.data(), static_cast<int64_t>(samples.size()));
  return r;
}

// Fed block by block; `finish` ends the stream.
std::vector<LivePass> Heard(LiveMeasurement& live, const std::vector<int16_t>& samples,
                            bool finish) {
  std::vector<LivePass> passes;
  for (size_t at = 0; at < samples.size(); at += kBlock) {
    live.Append(samples.data() + at,
                static_cast<int>(std::min<size_t>(kBlock, samples.size() - at)));
    for (LivePass& p : live.TakeFinished()) passes.push_back(std::move(p));
  }
  if (finish) live.Finish();
  for (LivePass& p : live.TakeFinished()) passes.push_back(std::move(p));
  return passes;
}

TEST(LiveMeasurementTest, ThreePassesAsTheWholeRecordingMeasuresThem) {
  const double speeds[] = {120, 150, 180};
  const double part_s = 16, gap_s = 14;
  const std::vector<int16_t> samples =
      Stream({Pass(speeds[0], part_s, 1), Pass(speeds[1], part_s, 2), Pass(speeds[2], part_s, 3)},
             2, gap_s);
  const Measurement whole = MeasureFlyBys(Whole(samples), {});
  ASSERT_EQ(whole.passes.size(), 3u);

  LiveMeasurement live(kRate, 1, {}, LiveMeasurement::Runs::InCall);
  const std::vector<LivePass> passes = Heard(live, samples, true);
  ASSERT_EQ(passes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const FlyByPass& p = passes[i].pass;
    const FlyByPass& w = whole.passes[i];
    const double truth = speeds[i] / 3.6;
    std::printf(
        "pass %d: live %.2f [%.2f %.2f] km/h at %.2f s, whole %.2f [%.2f %.2f] km/h at %.2f s, "
        "reported %.2f s after its recede plateau\n",
        i + 1, 3.6 * p.speed_ms.value, 3.6 * p.speed_ms.low, 3.6 * p.speed_ms.high,
        passes[i].time_s, 3.6 * w.speed_ms.value, 3.6 * w.speed_ms.low, 3.6 * w.speed_ms.high,
        w.time_s.value, passes[i].heard_until_s - passes[i].recede_end_s);
    EXPECT_NEAR(passes[i].time_s, (part_s + gap_s) * i + part_s / 2, 0.05);
    EXPECT_NEAR(passes[i].time_s, w.time_s.value, 0.05);
    // As `measure` prints them, to a tenth of a km/h.
    EXPECT_NEAR(3.6 * p.speed_ms.value, 3.6 * w.speed_ms.value, 0.1);
    EXPECT_DOUBLE_EQ(p.time_s.value, passes[i].time_s);
    // Either within the other's interval, and both holding the truth.
    EXPECT_GE(p.speed_ms.value, w.speed_ms.low);
    EXPECT_LE(p.speed_ms.value, w.speed_ms.high);
    EXPECT_GE(w.speed_ms.value, p.speed_ms.low);
    EXPECT_LE(w.speed_ms.value, p.speed_ms.high);
    EXPECT_LE(p.speed_ms.low, truth);
    EXPECT_GE(p.speed_ms.high, truth);
    // Measured while it was the stream's newest sound, not at its end.
    EXPECT_LT(passes[i].heard_until_s, live.FramesHeard() / double(kRate) - 1.0);
  }
}

TEST(LiveMeasurementTest, NoPassInSoundWithoutOne) {
  struct Case {
    const char* name;
    double tone_hz;  // 0: noise alone
  };
  const Case cases[] = {{"noise", 0}, {"steady tone", 440}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.02);
    std::vector<int16_t> samples(static_cast<size_t>(25 * kRate));
    for (size_t i = 0; i < samples.size(); ++i) {
      const double t = double(i) / kRate;
      const double x = noise(random) + 0.3 * std::sin(2 * M_PI * c.tone_hz * t);
      samples[i] = static_cast<int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767));
    }
    LiveMeasurement live(kRate, 1, {});  // on its worker
    EXPECT_TRUE(Heard(live, samples, true).empty());
    EXPECT_TRUE(live.TakeRefused().empty());
    EXPECT_EQ(live.FramesHeard(), static_cast<int64_t>(samples.size()));
  }
}

TEST(LiveMeasurementTest, ARefusedCandidateIsReportedOnceAsTheWholeRecordingRefusesIt) {
  // A tone of six harmonics that glides from 600 to 500 Hz in half a second
  // halfway through: a step, but no pass.
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0.0, 0.01);
  const double seconds = 12, glide = 0.5;
  std::vector<int16_t> samples;
  double phase = 0;
  for (int i = 0; i < seconds * kRate; ++i) {
    const double t = double(i) / kRate - seconds / 2;
    phase += 2 * M_PI * (600 - 100 * std::clamp(t / glide + 0.5, 0.0, 1.0)) / kRate;
    double x = noise(random);
    for (int k = 1; k <= 6; ++k) x += 0.1 / k * std::sin(k * phase);
    samples.push_back(static_cast<int16_t>(std::clamp(std::floor(x * 32768), -32768.0, 32767.0)));
  }
  const Measurement whole = MeasureFlyBys(Whole(samples), {});
  ASSERT_TRUE(whole.passes.empty());
  ASSERT_TRUE(whole.candidate.has_value());

  LiveMeasurement live(kRate, 1, {}, LiveMeasurement::Runs::InCall);
  EXPECT_TRUE(Heard(live, samples, true).empty());
  const std::vector<LiveRefusal> refused = live.TakeRefused();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].candidate.reason, whole.candidate->reason);
  EXPECT_NEAR(refused[0].candidate.time_s, whole.candidate->time_s, 0.05);
  EXPECT_NEAR(refused[0].candidate.approach_hz, whole.candidate->approach_hz, 1.0);
  EXPECT_NEAR(refused[0].candidate.recede_hz, whole.candidate->recede_hz, 1.0);
}

TEST(LiveMeasurementTest, APassAtTheStreamsEndIsMeasuredWhenItEnds) {
  flyby::FlybyOptions o = Pass(150, 12, 4);
  o.pass_time_s = 10.8;  // its recede plateau runs past the end
  const std::vector<int16_t> samples = Stream({o}, 0, 0);
  LiveMeasurement live(kRate, 1, {});
  EXPECT_TRUE(Heard(live, samples, false).empty());
  const std::vector<LivePass> passes = Heard(live, {}, true);
  ASSERT_EQ(passes.size(), 1u);
  const double truth = 150 / 3.6;
  EXPECT_NEAR(passes[0].time_s, o.pass_time_s, 0.3);
  EXPECT_LE(passes[0].pass.speed_ms.low, truth);
  EXPECT_GE(passes[0].pass.speed_ms.high, truth);
  // Ending twice measures nothing more.
  live.Finish();
  EXPECT_TRUE(live.TakeFinished().empty());
}

TEST(LiveMeasurementTest, KeptSoundDoesNotGrowWithTheStream) {
  constexpr int kLowRate = 8000;
  const std::vector<float> silence(2 * 800, 0.0f);  // a tenth of a second of two channels
  LiveMeasurement live(kLowRate, 2, {}, LiveMeasurement::Runs::InCall);
  const size_t bound =
      static_cast<size_t>(2 * 2 * std::ceil(LiveWindowSeconds() * kLowRate)) * sizeof(float);
  size_t after_window = 0;
  for (int block = 1; block <= 600; ++block) {  // a minute
    live.Append(silence.data(), 800);
    if (block == 300) after_window = live.SoundMemoryBytes();
  }
  live.Finish();
  EXPECT_GT(after_window, 0u);
  EXPECT_EQ(live.SoundMemoryBytes(), after_window);
  EXPECT_LE(live.SoundMemoryBytes(), bound);
  EXPECT_EQ(live.FramesHeard(), 600 * 800);
}

// A pass is reported once its recede has been heard, even when a run made by
// a weaker candidate just ahead of it looked at its stretch while it was only
// half heard. A vacuum cleaner and a washing machine of the corpus at 200 km/h
// did that: their passes waited 4 and 7 s for a run made by something else.
TEST(LiveMeasurementTest, APassIsReportedAsSoonAsItsRecedeIsHeardAfterAnEarlierRunNearIt) {
  const std::filesystem::path dir = std::filesystem::path(SONAVEL_SHARED_CORPUS) / "esc50-fold1";
  std::vector<flyby::FlybyOptions> parts;
  for (const char* clip : {"1-19872-A-36", "1-32373-B-35"}) {
    const std::filesystem::path path = dir / (std::string(clip) + ".flac");
    if (!std::filesystem::is_regular_file(path))
      GTEST_SKIP() << "no " << path << ": the shared corpus's real sources are missing";
    flyby::FlybyOptions o = Pass(200, 24, static_cast<uint32_t>(parts.size() + 4));
    o.distance_m = 20;
    o.source = std::make_shared<const flyby::Sound>(flyby::LoadSound(path.string()));
    parts.push_back(o);
  }
  const std::vector<int16_t> samples = Stream(parts, 2, 10);
  LiveMeasurement live(kRate, 1, MeasureSettings{}, LiveMeasurement::Runs::InCall);
  const std::vector<LivePass> heard = Heard(live, samples, false);
  ASSERT_EQ(heard.size(), 2u);
  for (const LivePass& p : heard) {
    SCOPED_TRACE(p.time_s);
    EXPECT_NEAR(p.pass.speed_ms.value * 3.6, 200, 5);
    // Settled half a second after its plateau, found by the next run.
    EXPECT_LE(p.heard_until_s - p.recede_end_s, 0.5 + LiveRunEverySeconds() + 0.1);
  }
}

}  // namespace
}  // namespace sonavel
