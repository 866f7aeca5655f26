// Simulating one 10 s pass, as the accuracy table does hundreds of times: the
// plain pass, and one with every harder case on.
#include <benchmark/benchmark.h>

#include "tools/flyby_simulator.h"

namespace sonavel::flyby {
namespace {

FlybyOptions TenSeconds(int rate) {
  FlybyOptions o;
  o.seconds = 10;
  o.rate = rate;
  return o;
}

FlybyOptions Hard(int rate) {
  FlybyOptions o = TenSeconds(rate);
  o.drift_per_s = 0.01;
  o.reflection = 0.7;
  o.absorption_db_per_km_khz = 5;
  o.background_tones = {{50, 0.3}, {1130, 0.2}};
  o.second_source_hz = 1570;
  o.second_source_level = 0.4;
  return o;
}

void BM_PlainPass(benchmark::State& bench) {
  const FlybyOptions o = TenSeconds(static_cast<int>(bench.range(0)));
  for (auto _ : bench) benchmark::DoNotOptimize(Simulate(o));
}
BENCHMARK(BM_PlainPass)->Arg(22050)->Arg(48000)->Unit(benchmark::kMillisecond);

// Drift, a ground reflection, absorption, two steady tones and a second source.
void BM_HardPass(benchmark::State& bench) {
  const FlybyOptions o = Hard(static_cast<int>(bench.range(0)));
  for (auto _ : bench) benchmark::DoNotOptimize(Simulate(o));
}
BENCHMARK(BM_HardPass)->Arg(22050)->Arg(48000)->Unit(benchmark::kMillisecond);

// The same, passing twice.
void BM_HardPassTwice(benchmark::State& bench) {
  FlybyOptions o = Hard(static_cast<int>(bench.range(0)));
  o.pass_time_s = 3;
  o.second_pass_time_s = 7;
  for (auto _ : bench) benchmark::DoNotOptimize(Simulate(o));
}
BENCHMARK(BM_HardPassTwice)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sonavel::flyby
