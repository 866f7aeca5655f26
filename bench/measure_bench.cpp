// The whole automatic measurement: a 10 s 48 kHz mono fly-by, and a
// 10-minute recording with one pass in it; and its per-frame work alone: the
// transform's frames, and the pass search fed with them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "measure/flyby_measurement.h"
#include "measure/measuring_transform.h"
#include "measure/pass_search.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

RecordingSamples Pass(double seconds) {
  flyby::FlybyOptions o;
  o.seconds = seconds;
  o.rate = 48000;
  o.pass_time_s = seconds / 2;
  const auto channels = flyby::Simulate(o);
  RecordingSamples r;
  r.Reset(1, o.rate, RecordingSamples::Precision::Int16);
  std::vector<float> samples(channels[0].begin(), channels[0].end());
  r.AppendFloat(samples.data(), static_cast<int64_t>(samples.size()));
  return r;
}

void BM_MeasureTenSeconds(benchmark::State& state) {
  static const RecordingSamples recording = Pass(10);
  for (auto _ : state) {
    Measurement m = MeasureFlyBys(recording, {});
    if (m.passes.size() != 1) state.SkipWithError("the pass was not found");
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_MeasureTenSeconds)->Unit(benchmark::kMillisecond);

void BM_MeasureTenMinutes(benchmark::State& state) {
  static const RecordingSamples recording = Pass(600);
  for (auto _ : state) {
    Measurement m = MeasureFlyBys(recording, {});
    if (m.passes.empty()) state.SkipWithError("the pass was not found");
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_MeasureTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(2);

// The measurement's band and window over a minute: every frame in order, on
// one thread (the argument) or one per core (0).
constexpr double kFmin = 30, kFmax = 16000, kWindowS = 0.04;

void BM_MeasuringTransformFrames(benchmark::State& state) {
  static const RecordingSamples recording = Pass(60);
  int64_t frames = 0;
  for (auto _ : state) {
    MeasuringTransform transform(recording, kFmin, kFmax, kWindowS,
                                 static_cast<int>(state.range(0)));
    std::vector<float> level(transform.BinCount()), white(transform.BinCount());
    frames = transform.FrameCount();
    for (int64_t f = 0; f < frames; ++f) transform.Frame(f, level.data(), white.data());
    benchmark::DoNotOptimize(white.data());
  }
  state.counters["frames_per_s"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MeasuringTransformFrames)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The search's share of each frame, as the measurement feeds it: four frames a step.
void BM_HarmonicEvidenceFrames(benchmark::State& state) {
  static const RecordingSamples recording = Pass(60);
  MeasuringTransform transform(recording, kFmin, kFmax, kWindowS);
  const int bins = transform.BinCount();
  const int64_t frames = transform.FrameCount();
  std::vector<float> white(static_cast<size_t>(frames) * bins), level(bins);
  for (int64_t f = 0; f < frames; ++f) transform.Frame(f, level.data(), &white[f * bins]);
  for (auto _ : state) {
    HarmonicEvidence evidence(kFmin, kFmax, transform.BinFrequency(0), transform.BinHz(), bins, 4,
                              4 * transform.Hop(), transform.FrameTime(0) - transform.Hop() / 2);
    for (int64_t f = 0; f < frames; ++f) evidence.AddFrame(&white[f * bins]);
    std::vector<PassCandidate> found = evidence.Search(10.0, 4);
    if (found.empty()) state.SkipWithError("the pass was not found");
    benchmark::DoNotOptimize(found);
  }
  state.counters["frames_per_s"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HarmonicEvidenceFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sonavel
