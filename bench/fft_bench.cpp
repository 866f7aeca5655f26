// One 1024-point transform of a random complex frame. The transform overwrites
// WorkBuffer, so every iteration first copies the frame back in (16 KB, a small
// part of the time measured).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analysis/fft.h"
#include "support/fft_reference.h"

namespace sonavel {
namespace {

// Times two ways of filling SpectrumBuffer from the same WorkBuffer, TransformFrame and
// test::LiteralTransform, at accuracy 0 and 1. Setup allocates the state, prepares it for 1024
// points and draws a frame from a fixed seed, so the four cases transform identical numbers and
// their times can be compared. Setup runs before the timed loop.
struct Setup {
  std::unique_ptr<AnalysisState> state = NewAnalysisState();
  ComplexBuffer frame{};
  int accuracy;

  explicit Setup(int accuracy) : accuracy(accuracy) {
    // Set before FFTinit, which is handed nothing but the state: 2^10 = 1024 points.
    state->FftExponent = 10;
    FFTinit(*state);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    for (auto& entry : frame) entry = {value(rng), value(rng)};
  }
};

void BM_TransformFrame(benchmark::State& bench) {
  Setup setup(static_cast<int>(bench.range(0)));
  AnalysisState& s = *setup.state;
  for (auto _ : bench) {
    s.WorkBuffer = setup.frame;
    TransformFrame(s, setup.accuracy);
    // Reading one output entry and clobbering memory keeps the optimiser from dropping the
    // transform as unused work.
    benchmark::DoNotOptimize(s.SpectrumBuffer[5].re);
    benchmark::ClobberMemory();
  }
  bench.SetLabel(bench.range(0) == 1 ? "Fine" : "Normal");
}
BENCHMARK(BM_TransformFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_LiteralTransform(benchmark::State& bench) {
  const int accuracy = static_cast<int>(bench.range(0));
  Setup setup(accuracy);
  AnalysisState& s = *setup.state;
  for (auto _ : bench) {
    s.WorkBuffer = setup.frame;
    test::LiteralTransform(s, accuracy);
    benchmark::DoNotOptimize(s.SpectrumBuffer[5].re);
    benchmark::ClobberMemory();
  }
  bench.SetLabel(accuracy == 1 ? "Fine" : "Normal");
}
BENCHMARK(BM_LiteralTransform)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sonavel
