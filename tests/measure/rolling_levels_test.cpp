// The rolling levels of live sound against the spectrogram of the saved
// recording: the same frames, level for level, however the sound is cut
// into blocks; at most its seconds kept, in memory set once; the input's
// peak level; snapshots taken while the sound comes.
#include "measure/rolling_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

#include "measure/measure_samples.h"
#include "measure/spectrogram_picture.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

// Block lengths a capture might hand over, of no common length: single
// frames, odd lengths, some longer than a frame of the transform.
constexpr int kBlocks[] = {4800, 1, 333, 7919, 2, 1024, 12345, 480, 97};

struct Stream {
  int rate = 0;
  int channels = 1;
  std::vector<int16_t> interleaved;
  int64_t Frames() const { return static_cast<int64_t>(interleaved.size()) / channels; }
};

Stream FlyBy(int rate, int channels, double seconds) {
  flyby::FlybyOptions o;
  o.rate = rate;
  o.channels = channels;
  o.seconds = seconds;
  const std::vector<std::vector<double>> sound = flyby::Simulate(o);
  Stream s{rate, channels, {}};
  for (size_t i = 0; i < sound[0].size(); ++i)
    for (int c = 0; c < channels; ++c)
      s.interleaved.push_back(
          static_cast<int16_t>(std::clamp(std::floor(sound[c][i] * 32768.0), -32768.0, 32767.0)));
  return s;
}

// The recording of the stream's first `frames`, as the listening run saves it.
RecordingSamples Saved(const Stream& s, int64_t frames) {
  RecordingSamples r;
  r.Reset(s.channels, s.rate, RecordingSamples::Precision::Int16);
  r.AppendInt16(s.interleaved.data(), frames);
  return r;
}

MeasuringSpectrogram SavedSpectrogram(const Stream& s, int64_t frames,
                                      const MeasureSettings& settings) {
  const RecordingSamples saved = Saved(s, frames);
  return ComputeMeasuringSpectrogram(HeldRecording(saved), settings);
}

// Fed in the blocks above, in turn; `after` is called after each block with
// the frames fed so far.
template <typename After>
void Feed(RollingLevels& live, const Stream& s, After after) {
  int64_t at = 0;
  for (size_t b = 0; at < s.Frames(); ++b) {
    const int64_t n = std::min<int64_t>(kBlocks[b % std::size(kBlocks)], s.Frames() - at);
    live.Append(s.interleaved.data() + at * s.channels, static_cast<int>(n));
    at += n;
    after(at);
  }
}

// The live frames are the saved spectrogram's frames at the same times, bit
// for bit; `saved` holds them, perhaps among more.
void ExpectSavedFrames(const MeasuringSpectrogram& live, const MeasuringSpectrogram& saved) {
  ASSERT_EQ(live.bins, saved.bins);
  EXPECT_EQ(live.first_hz, saved.first_hz);
  EXPECT_EQ(live.bin_step_hz, saved.bin_step_hz);
  EXPECT_EQ(live.frame_step_s, saved.frame_step_s);
  ASSERT_EQ(live.level_db.size(), static_cast<size_t>(live.frames) * live.bins);
  if (live.frames == 0) return;
  const double at = (live.first_time_s - saved.first_time_s) / saved.frame_step_s;
  const auto first = static_cast<int>(std::lround(at));
  EXPECT_NEAR(at, first, 1e-6);
  ASSERT_GE(first, 0);
  ASSERT_LE(first + live.frames, saved.frames);
  const float* expected = &saved.level_db[static_cast<size_t>(first) * saved.bins];
  EXPECT_EQ(std::memcmp(live.level_db.data(), expected, sizeof(float) * live.level_db.size()), 0)
      << "frames " << first << " to " << first + live.frames;
}

TEST(RollingLevelsTest, FramesAreTheSavedRecordingsAtTheSameStreamTimes) {
  struct Case {
    const char* name;
    int rate;
    int channels;
    double fmin_hz, fmax_hz;  // 0: the measurement's own band
    double seconds;
    double keep_s;
  };
  const Case cases[] = {
      {"mono 48 kHz, rolled on", 48000, 1, 0, 0, 8, 3},
      {"stereo 48 kHz, rolled on", 48000, 2, 0, 0, 8, 3},
      {"stereo 44.1 kHz, a band of its own", 44100, 2, 200, 5000, 6, 2.5},
      {"mono 22.05 kHz, kept whole", 22050, 1, 0, 0, 5, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Stream s = FlyBy(c.rate, c.channels, c.seconds);
    MeasureSettings settings;
    settings.fmin_hz = c.fmin_hz;
    settings.fmax_hz = c.fmax_hz;
    RollingLevels live(c.rate, c.channels, settings, c.keep_s);
    MeasuringSpectrogram snapshot;
    // Now and then, against the spectrogram of what was saved until then:
    // every frame it completes, no more, as far as the kept seconds reach.
    int blocks = 0;
    Feed(live, s, [&](int64_t fed) {
      if (++blocks % 11 != 0 && fed != s.Frames()) return;
      SCOPED_TRACE(fed);
      live.Snapshot(snapshot);
      const MeasuringSpectrogram saved = SavedSpectrogram(s, fed, settings);
      EXPECT_EQ(snapshot.frames, std::min(saved.frames, live.MostFrames()));
      ExpectSavedFrames(snapshot, saved);
    });
    EXPECT_EQ(live.FramesHeard(), s.Frames());
  }
}

TEST(RollingLevelsTest, KeepsAtMostItsSecondsInMemorySetAtTheStart) {
  constexpr int kRate = 48000;
  constexpr double kKeepS = 2;
  const Stream s = FlyBy(kRate, 2, 6);
  RollingLevels live(kRate, 2, {}, kKeepS);
  const size_t memory = live.MemoryBytes();
  MeasuringSpectrogram snapshot;
  snapshot.frames = 7;
  snapshot.level_db.assign(10, 1.0f);
  live.Snapshot(snapshot);
  EXPECT_EQ(snapshot.frames, 0);
  EXPECT_TRUE(snapshot.level_db.empty());
  // Less than a frame's window: still no frame.
  live.Append(s.interleaved.data(), kRate / 50);
  live.Snapshot(snapshot);
  EXPECT_EQ(snapshot.frames, 0);

  const float* reused = nullptr;
  double first_s = -1;
  Feed(live, s, [&](int64_t fed) {
    if (fed <= kRate / 50) return;
    live.Snapshot(snapshot);
    EXPECT_LE(snapshot.frames * snapshot.frame_step_s, kKeepS + 1e-9);
    EXPECT_LE(snapshot.frames, live.MostFrames());
    EXPECT_GE(snapshot.first_time_s, first_s);
    first_s = snapshot.first_time_s;
    if (snapshot.frames < live.MostFrames()) return;
    // Full: the snapshot's memory is taken once, and moves along the stream.
    if (!reused) reused = snapshot.level_db.data();
    EXPECT_EQ(snapshot.level_db.data(), reused);
  });
  EXPECT_EQ(live.MostFrames(), std::lround(kKeepS / snapshot.frame_step_s));
  EXPECT_NE(reused, nullptr);
  EXPECT_EQ(live.MemoryBytes(), memory);
}

// A sine of `amplitude` (full scale 1) at 1 kHz.
std::vector<int16_t> Sine(int rate, double seconds, double amplitude) {
  std::vector<int16_t> out;
  for (int i = 0; i < seconds * rate; ++i)
    out.push_back(
        static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2e3 * M_PI * i / rate))));
  return out;
}

TEST(RollingLevelsTest, PeakIsTheLastTenthOfASecondsOverTheKeptChannels) {
  constexpr int kRate = 48000;
  constexpr double kSilence = -std::numeric_limits<double>::infinity();
  struct Part {
    double seconds;
    double amplitude[2];  // of each channel's sine; -1: a single full-scale sample
  };
  struct Case {
    const char* name;
    int channels;
    std::vector<Part> parts;
    double dbfs;
  };
  const Case cases[] = {
      {"half-scale sine", 1, {{1.0, {0.5, 0}}}, -6.02},
      {"half-scale sine, stereo, second channel only", 2, {{1.0, {0, 0.5}}}, -6.02},
      {"silence", 2, {{1.0, {0, 0}}}, kSilence},
      {"a full-scale sample in quiet", 1, {{0.5, {0.01, 0}}, {0.0, {-1, 0}}, {0.05, {0.01, 0}}}, 0},
      {"loud 0.05 s ago", 1, {{0.5, {0.5, 0}}, {0.05, {0, 0}}}, -6.02},
      {"loud 0.2 s ago", 1, {{0.5, {0.5, 0}}, {0.2, {0, 0}}}, kSilence},
      {"quieter after loud", 2, {{0.5, {0.9, 0.9}}, {0.3, {0.1, 0.05}}}, -20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RollingLevels live(kRate, c.channels, {}, 1);
    EXPECT_EQ(live.PeakDbfs(), kSilence);
    int64_t fed = 0;
    for (const Part& p : c.parts) {
      std::vector<int16_t> interleaved;
      if (p.amplitude[0] < 0) {
        interleaved.assign(static_cast<size_t>(c.channels), 0);
        interleaved[0] = -32768;
      } else {
        std::vector<int16_t> sines[2] = {Sine(kRate, p.seconds, p.amplitude[0]),
                                         Sine(kRate, p.seconds, p.amplitude[1])};
        for (size_t i = 0; i < sines[0].size(); ++i)
          for (int ch = 0; ch < c.channels; ++ch) interleaved.push_back(sines[ch][i]);
      }
      const auto frames = static_cast<int>(interleaved.size()) / c.channels;
      for (int at = 0; at < frames; at += 1000)
        live.Append(interleaved.data() + at * c.channels, std::min(1000, frames - at));
      fed += frames;
    }
    EXPECT_EQ(live.FramesHeard(), fed);
    if (std::isinf(c.dbfs))
      EXPECT_EQ(live.PeakDbfs(), c.dbfs);
    else
      EXPECT_NEAR(live.PeakDbfs(), c.dbfs, 0.05);
  }
}

TEST(RollingLevelsTest, SnapshotsWhileTheSoundComesAreWholeFrames) {
  // Under the sanitizers this shows what a test can of the locking: every
  // snapshot taken while another thread appends holds the saved frames of
  // its times, in order, none torn.
  constexpr int kRate = 48000;
  const Stream s = FlyBy(kRate, 2, 5);
  const MeasuringSpectrogram saved = SavedSpectrogram(s, s.Frames(), {});
  RollingLevels live(kRate, 2, {}, 1.5);
  std::atomic<bool> done{false};
  std::atomic<int> taken{0};
  std::thread listening([&] {
    for (int64_t at = 0; at < s.Frames(); at += 480) {
      // Halfway, until a snapshot with frames has been taken: the rest races it.
      while (at >= s.Frames() / 2 && taken == 0) std::this_thread::yield();
      live.Append(s.interleaved.data() + at * 2,
                  static_cast<int>(std::min<int64_t>(480, s.Frames() - at)));
    }
    done = true;
  });
  MeasuringSpectrogram snapshot;
  double first_s = 0;
  int64_t heard = 0;
  while (!done) {
    const int64_t heard_before = live.FramesHeard();
    EXPECT_GE(heard_before, heard);
    heard = heard_before;
    EXPECT_LE(live.PeakDbfs(), 0.0);
    live.Snapshot(snapshot);
    if (snapshot.frames == 0) continue;
    ++taken;
    EXPECT_GE(snapshot.first_time_s, first_s);
    first_s = snapshot.first_time_s;
    ExpectSavedFrames(snapshot, saved);
    if (::testing::Test::HasFailure()) break;
  }
  listening.join();
  live.Snapshot(snapshot);
  ExpectSavedFrames(snapshot, saved);
  EXPECT_EQ(snapshot.frames, live.MostFrames());
}

}  // namespace
}  // namespace sonavel
