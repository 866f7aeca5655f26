// The live measurement on ten minutes of 48 kHz sound fed in blocks of a
// tenth of a second, as a sound card hands them: the CPU it takes per second
// of sound (the aim: at most a quarter of one core), and how long after a
// pass's recede plateau its report comes, in seconds of sound (the aim:
// within 2 s). Twenty simulated passes at 120, 150 and 180 km/h, each heard
// for 16 s and followed by 14 s of quiet noise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>

#include "measure/live_measurement.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 4800;
constexpr int kPasses = 20;
constexpr double kPartS = 16, kGapS = 14;

std::vector<int16_t> TenMinutes() {
  std::vector<int16_t> samples;
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0.0, 0.01);
  auto put = [&](double x) {
    samples.push_back(static_cast<int16_t>(std::clamp(std::floor(x * 32768.0), -32768.0, 32767.0)));
  };
  const double speeds[] = {120, 150, 180};
  for (int i = 0; i < kPasses; ++i) {
    flyby::FlybyOptions o;
    o.speed_kmh = speeds[i % 3];
    o.seconds = kPartS;
    o.rate = kRate;
    o.seed = static_cast<uint32_t>(i + 1);
    const std::vector<double> sound = flyby::Simulate(o)[0];
    const double fade = 2.0 * kRate;
    for (size_t j = 0; j < sound.size(); ++j)
      put(sound[j] *
          (0.5 - 0.5 * std::cos(M_PI * std::min({1.0, j / fade, (sound.size() - 1 - j) / fade}))));
    for (int j = 0; j < kGapS * kRate; ++j) put(noise(random));
  }
  return samples;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_LiveTenMinutes(benchmark::State& state) {
  static const std::vector<int16_t> samples = TenMinutes();
  const double sound_s = double(samples.size()) / kRate;
  for (auto _ : state) {
    // The runs inside Append, so that each report's run is timed with it.
    LiveMeasurement live(kRate, 1, {}, LiveMeasurement::Runs::InCall);
    const double cpu_start = CpuSeconds();
    double longest_s = 0, delay_sum = 0, delay_most = 0;
    int passes = 0, in_interval = 0;
    for (size_t at = 0; at < samples.size(); at += kBlock) {
      const auto start = std::chrono::steady_clock::now();
      live.Append(samples.data() + at,
                  static_cast<int>(std::min<size_t>(kBlock, samples.size() - at)));
      const double took =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      longest_s = std::max(longest_s, took);
      for (const LivePass& p : live.TakeFinished()) {
        // The sound goes on while the run works: its time is part of the wait.
        const double delay = p.heard_until_s - p.recede_end_s + took;
        std::fprintf(stderr,
                     "pass at %.2f: %.2f km/h, heard until %.2f, recede end %.2f, run %.2f s\n",
                     p.time_s, 3.6 * p.pass.speed_ms.value, p.heard_until_s, p.recede_end_s, took);
        delay_sum += delay;
        delay_most = std::max(delay_most, delay);
        const double truth = [&] {
          const double speeds[] = {120, 150, 180};
          const int i = static_cast<int>(std::lround((p.time_s - kPartS / 2) / (kPartS + kGapS)));
          return speeds[((i % 3) + 3) % 3] / 3.6;
        }();
        in_interval += p.pass.speed_ms.low <= truth && truth <= p.pass.speed_ms.high;
        ++passes;
      }
    }
    live.Finish();
    passes += static_cast<int>(live.TakeFinished().size());
    const double cpu = CpuSeconds() - cpu_start;
    state.counters["cpu_per_sound_s"] = cpu / sound_s;
    state.counters["passes"] = passes;
    state.counters["truth_in_interval"] = in_interval;
    state.counters["refusals"] = static_cast<double>(live.TakeRefused().size());
    state.counters["mean_delay_s"] = passes > 0 ? delay_sum / passes : 0;
    state.counters["most_delay_s"] = delay_most;
    state.counters["longest_append_s"] = longest_s;
  }
}
BENCHMARK(BM_LiveTenMinutes)->Unit(benchmark::kSecond)->Iterations(1);

// The same on the worker, fed at eight times the speed of sound arriving
// (a minute and a quarter): what Append costs the capture (a copy of the
// kept sound when a run falls due), and that the worker keeps up.
void BM_LiveAppendWithWorker(benchmark::State& state) {
  static const std::vector<int16_t> samples = TenMinutes();
  for (auto _ : state) {
    LiveMeasurement live(kRate, 1, {});
    double longest_s = 0;
    const auto began = std::chrono::steady_clock::now();
    for (size_t at = 0; at < samples.size(); at += kBlock) {
      std::this_thread::sleep_until(began + std::chrono::duration<double>(double(at) / kRate / 8));
      const auto start = std::chrono::steady_clock::now();
      live.Append(samples.data() + at,
                  static_cast<int>(std::min<size_t>(kBlock, samples.size() - at)));
      longest_s =
          std::max(longest_s,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    live.Finish();
    state.counters["longest_append_s"] = longest_s;
    state.counters["passes"] = static_cast<double>(live.TakeFinished().size());
  }
}
BENCHMARK(BM_LiveAppendWithWorker)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace sonavel
