// The rolling levels of live sound on 48 kHz stereo fed in blocks of a
// tenth of a second, as the listening thread feeds it: the CPU it takes per
// second of sound (the aim: well under 5 % of one core), and how long the
// window's snapshot of 25 s of it takes (the window asks five times a second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "measure/rolling_levels.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 4800;
constexpr double kKeepS = 25;
constexpr double kSoundS = 30;

// A pass heard on two microphones, interleaved as the capture hands it.
std::vector<int16_t> StereoPass() {
  flyby::FlybyOptions o;
  o.rate = kRate;
  o.channels = 2;
  o.seconds = kSoundS;
  const std::vector<std::vector<double>> sound = flyby::Simulate(o);
  std::vector<int16_t> interleaved;
  for (size_t i = 0; i < sound[0].size(); ++i)
    for (const std::vector<double>& channel : sound)
      interleaved.push_back(
          static_cast<int16_t>(std::clamp(std::floor(channel[i] * 32768.0), -32768.0, 32767.0)));
  return interleaved;
}

void Feed(RollingLevels& live, const std::vector<int16_t>& interleaved) {
  const auto frames = static_cast<int64_t>(interleaved.size() / 2);
  for (int64_t at = 0; at < frames; at += kBlock)
    live.Append(interleaved.data() + 2 * at,
                static_cast<int>(std::min<int64_t>(kBlock, frames - at)));
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_AppendStereo48k(benchmark::State& state) {
  static const std::vector<int16_t> sound = StereoPass();
  for (auto _ : state) {
    RollingLevels live(kRate, 2, {}, kKeepS);
    const double start = ThreadCpuSeconds();
    Feed(live, sound);
    state.counters["cpu_per_sound_s"] = (ThreadCpuSeconds() - start) / kSoundS;
    benchmark::DoNotOptimize(live.PeakDbfs());
  }
}
BENCHMARK(BM_AppendStereo48k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_Snapshot25s(benchmark::State& state) {
  static const std::vector<int16_t> sound = StereoPass();
  RollingLevels live(kRate, 2, {}, kKeepS);
  Feed(live, sound);
  MeasuringSpectrogram picture;
  for (auto _ : state) {
    live.Snapshot(picture);
    benchmark::DoNotOptimize(picture.level_db.data());
  }
  state.counters["frames"] = picture.frames;
  state.counters["bins"] = picture.bins;
  state.counters["megabytes"] = double(picture.level_db.size() * sizeof(float)) / 1e6;
}
BENCHMARK(BM_Snapshot25s)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
}  // namespace sonavel
