// How long after a pass's recede plateau its result appears when listening
// live as `sonavel-cli listen` does: the measurement's runs inside Append
// (Runs::InCall) on the listening thread, fed 20 ms blocks as the capture
// thread hands them (the aim: every result within 2 s). Three streams of
// 48 kHz sound, each several passes apart: simulated passes heard on one
// microphone and on two, and real sources from the corpus moved past the
// microphone by the simulator (left out, with a message, when
// ../shared/corpus is missing).
//
// Each pass's wait has two parts:
//   sound: heard_until_s - recede_end_s, the sound that had to come after
//     the recede plateau before the run that measured it was due (the
//     settling, the runs' interval, the block's end);
//   compute: the CPU or wall time of the Append call that ran it (its CPU
//     counts the transform's helper threads too).
// In real time the block that ends at heard_until_s is handed over at that
// moment of the stream. When the machine keeps up, every earlier Append has
// returned by then, so this one starts at once and the pass is printed when
// it returns: the flyer waits sound + compute. When an earlier Append is
// still busy, the block waits in the capture's queue first; the "queued"
// column replays the stream with blocks arriving every 20 ms and the wall
// times measured here, so it holds that backlog too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/measure_text.h"
#include "controls/edition.h"
#include "measure/live_measurement.h"
#include "tools/flyby_simulator.h"
#include "tools/flyby_sound_file.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kBlock = kRate / 50;  // the capture's period: 20 ms
constexpr double kFadeS = 2, kGapS = 10;

struct Stream {
  int channels = 1;
  std::vector<int16_t> interleaved;
  std::vector<double> pass_s, truth_kmh;  // each pass's closest approach and speed
};

// The passes one after another, each faded in and out and followed by quiet
// noise, so that one pass's tones never overlap the next's.
Stream Join(const std::vector<flyby::FlybyOptions>& parts, int channels) {
  Stream s;
  s.channels = channels;
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0.0, 0.01);
  auto put = [&](double x) {
    s.interleaved.push_back(
        static_cast<int16_t>(std::clamp(std::floor(x * 32768.0), -32768.0, 32767.0)));
  };
  for (flyby::FlybyOptions o : parts) {
    o.rate = kRate;
    o.channels = channels;
    const double start_s = double(s.interleaved.size() / channels) / kRate;
    s.pass_s.push_back(start_s + flyby::PassTime(o));
    s.truth_kmh.push_back(o.speed_kmh);
    const std::vector<std::vector<double>> sound = flyby::Simulate(o);
    const size_t n = sound[0].size();
    const double fade = kFadeS * kRate;
    for (size_t i = 0; i < n; ++i) {
      const double edge = std::min({1.0, i / fade, (n - 1 - i) / fade});
      for (const std::vector<double>& channel : sound)
        put(channel[i] * (0.5 - 0.5 * std::cos(M_PI * edge)));
    }
    for (int i = 0; i < kGapS * kRate * channels; ++i) put(noise(random));
  }
  return s;
}

// Eight passes from 60 to 300 km/h at 15 to 30 m, each long enough for both
// plateaus of the slowest.
Stream Simulated(int channels) {
  const double speeds[] = {60, 90, 120, 150, 180, 220, 260, 300};
  const double distances[] = {15, 20, 30, 25};
  std::vector<flyby::FlybyOptions> parts;
  for (int i = 0; i < 8; ++i) {
    flyby::FlybyOptions o;
    o.speed_kmh = speeds[i];
    o.distance_m = distances[i % 4];
    o.seconds = 24;
    o.seed = static_cast<uint32_t>(i + 1);
    parts.push_back(o);
  }
  return Join(parts, channels);
}

double CpuSeconds() {
  timespec t{};
  // The process's: the measurement's transform has helper threads.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Median(std::vector<double> x) {
  if (x.empty()) return 0;
  std::sort(x.begin(), x.end());
  const size_t m = x.size() / 2;
  return x.size() % 2 ? x[m] : (x[m - 1] + x[m]) / 2;
}

void Listen(benchmark::State& state, const Stream& s) {
  const auto frames = static_cast<int64_t>(s.interleaved.size()) / s.channels;
  const double sound_s = double(frames) / kRate;
  for (auto _ : state) {
    LiveMeasurement live(kRate, s.channels, {}, LiveMeasurement::Runs::InCall);
    std::vector<double> with_cpu, with_wall, queued;
    double cpu_total = 0, wall_total = 0, longest_cpu = 0, longest_wall = 0;
    double longest_at_s = 0;            // where the stream was when the longest Append came
    double done_s = 0, most_lag_s = 0;  // the replay: when the last block's Append returned
    int refusals = 0;
    // Appends long enough to have run a whole measurement (a search alone
    // takes milliseconds), and those of them that reported something.
    int long_appends = 0, long_reporting = 0;
    int missed = static_cast<int>(s.pass_s.size());
    std::printf("%d channel(s), %.0f s of sound, %zu passes\n", s.channels, sound_s,
                s.pass_s.size());
    std::printf("%8s %8s %8s | %7s %7s %7s | %9s %9s %7s\n", "pass s", "km/h", "truth", "sound",
                "cpu", "wall", "sound+cpu", "sound+wall", "queued");
    for (int64_t at = 0; at < frames; at += kBlock) {
      const int n = static_cast<int>(std::min<int64_t>(kBlock, frames - at));
      const double cpu_start = CpuSeconds();
      const auto start = std::chrono::steady_clock::now();
      live.Append(s.interleaved.data() + at * s.channels, n);
      const double wall =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double cpu = CpuSeconds() - cpu_start;
      cpu_total += cpu;
      wall_total += wall;
      const double arrives_s = double(at + n) / kRate;
      longest_cpu = std::max(longest_cpu, cpu);
      if (wall > longest_wall) longest_wall = wall, longest_at_s = arrives_s;
      done_s = std::max(done_s, arrives_s) + wall;
      most_lag_s = std::max(most_lag_s, done_s - arrives_s);
      std::vector<LivePass> finished = live.TakeFinished();
      std::vector<LiveRefusal> refused = live.TakeRefused();
      if (wall > 0.1) {
        ++long_appends;
        long_reporting += !finished.empty() || !refused.empty();
      }
      for (const LivePass& p : finished) {
        const double sound = p.heard_until_s - p.recede_end_s;
        with_cpu.push_back(sound + cpu);
        with_wall.push_back(sound + wall);
        queued.push_back(done_s - p.recede_end_s);
        double truth = 0;
        for (size_t i = 0; i < s.pass_s.size(); ++i)
          if (std::fabs(p.time_s - s.pass_s[i]) < 1.0) truth = s.truth_kmh[i], --missed;
        std::printf("%8.2f %8.2f %8.0f | %7.3f %7.3f %7.3f | %9.3f %9.3f %7.3f\n", p.time_s,
                    3.6 * p.pass.speed_ms.value, truth, sound, cpu, wall, sound + cpu, sound + wall,
                    done_s - p.recede_end_s);
      }
      for (const LiveRefusal& r : refused) {
        std::printf("%8.2f refused: %s (cpu %.3f, wall %.3f)\n", r.candidate.time_s,
                    RefusalText(r.candidate.reason, r.candidate, kEnglishEdition.Measure).c_str(),
                    cpu, wall);
        ++refusals;
      }
    }
    live.Finish();
    // A pass settled only by the stream's end was not heard live.
    const size_t at_end = live.TakeFinished().size();
    std::printf(
        "median pass: %.3f s with CPU, %.3f s with wall, %.3f s queued; worst: %.3f, %.3f, "
        "%.3f s\n",
        Median(with_cpu), Median(with_wall), Median(queued),
        with_cpu.empty() ? 0 : *std::max_element(with_cpu.begin(), with_cpu.end()),
        with_wall.empty() ? 0 : *std::max_element(with_wall.begin(), with_wall.end()),
        queued.empty() ? 0 : *std::max_element(queued.begin(), queued.end()));
    std::printf(
        "longest Append: %.3f s CPU, %.3f s wall (at %.2f s of sound); compute per second of "
        "sound: %.3f s CPU, %.3f s wall (%s real time); most lag behind the sound in the "
        "replay: %.3f s\nAppends over 0.1 s wall: %d, of which %d reported a pass or a "
        "refusal\n\n",
        longest_cpu, longest_wall, longest_at_s, cpu_total / sound_s, wall_total / sound_s,
        wall_total < sound_s ? "keeps up with" : "falls behind", most_lag_s, long_appends,
        long_reporting);
    std::fflush(stdout);
    state.counters["passes_live"] = static_cast<double>(with_cpu.size());
    state.counters["passes_missed"] = missed;
    state.counters["passes_at_end"] = static_cast<double>(at_end);
    state.counters["refusals"] = refusals;
    state.counters["median_wait_cpu_s"] = Median(with_cpu);
    state.counters["worst_wait_cpu_s"] =
        with_cpu.empty() ? 0 : *std::max_element(with_cpu.begin(), with_cpu.end());
    state.counters["worst_wait_queued_s"] =
        queued.empty() ? 0 : *std::max_element(queued.begin(), queued.end());
    state.counters["longest_append_cpu_s"] = longest_cpu;
    state.counters["cpu_per_sound_s"] = cpu_total / sound_s;
    state.counters["wall_per_sound_s"] = wall_total / sound_s;
  }
}

void BM_LatencySimulated(benchmark::State& state) {
  const Stream s = Simulated(static_cast<int>(state.range(0)));
  Listen(state, s);
}
BENCHMARK(BM_LatencySimulated)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

// Real sources with lines to follow: vacuum cleaners and washing machines of
// the corpus whose passes, at these speeds and 20 m, the measurement of the
// whole recording measures (it refuses most of the corpus's engines and saws,
// whose own pitch moves more than a pass's Doppler step: a latency needs a
// result).
void BM_LatencyRealSource(benchmark::State& state) {
  struct Part {
    const char* clip;
    double kmh;
  };
  const Part parts[] = {{"1-19840-A-36", 100}, {"1-23996-A-35", 200}, {"1-32373-A-35", 100},
                        {"1-19872-A-36", 200}, {"1-32373-B-35", 200}, {"1-19872-B-36", 100}};
  const fs::path dir = fs::path(SONAVEL_SHARED_CORPUS) / "esc50-fold1";
  std::vector<flyby::FlybyOptions> options;
  for (const Part& part : parts) {
    const fs::path clip = dir / (std::string(part.clip) + ".flac");
    if (!fs::is_regular_file(clip)) {
      const std::string why = "no " + clip.string() + ": the real sources left out";
      std::fprintf(stderr, "%s\n", why.c_str());
      state.SkipWithError(why.c_str());  // before the loop: it is not entered
      return;
    }
    flyby::FlybyOptions o;
    o.speed_kmh = part.kmh;
    o.distance_m = 20;
    o.seconds = 24;
    o.seed = static_cast<uint32_t>(options.size() + 1);
    o.source = std::make_shared<const flyby::Sound>(flyby::LoadSound(clip.string()));
    options.push_back(o);
  }
  const Stream s = Join(options, 1);
  Listen(state, s);
}
BENCHMARK(BM_LatencyRealSource)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace sonavel
