// The whole automatic measurement: a 10 s 48 kHz mono fly-by, and a
// 10-minute recording with one pass in it.
#include <benchmark/benchmark.h>

#include "measure/flyby_measurement.h"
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

}  // namespace
}  // namespace sonavel
