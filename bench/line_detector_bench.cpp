// The line detector on a 1024-point spectrum: its worst case (21 scans) and a
// typical adaptive frame that needs one scan.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "analysis/line_detector.h"

namespace sonavel {
namespace {

// Exponential noise of mean 1 with 15 tones of 20 to 60, as a normalised
// spectrum looks.
ComplexBuffer NoisyTones(uint64_t seed) {
  std::mt19937_64 rng(seed);
  auto uniform = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  ComplexBuffer b{};
  for (int k = 0; k < 512; ++k) b[k].re = -std::log(1.0 - uniform());
  for (int t = 0; t < 15; ++t) b[20 + rng() % 480].re = 20.0 + 40.0 * uniform();
  return b;
}

void RunDetector(benchmark::State& bench, const ComplexBuffer& input, int32_t start_limit,
                 int expected_end_limit) {
  auto state = NewAnalysisState();
  const AnalysisSettings settings;  // adaptive, 20 points per line
  state->DataLoaded = true;
  state->FftLast = 1023;
  for (auto _ : bench) {
    state->SpectrumBuffer = input;  // the detector overwrites its input
    state->DetectLimit = start_limit;
    DetectLines(*state, settings);
    benchmark::DoNotOptimize(state->SpectrumBuffer[100].re);
  }
  if (state->DetectLimit != expected_end_limit) bench.SkipWithError("unexpected number of scans");
}

// All zero: 492 survivors in every scan, far above the band, so 21 scans.
void BM_DetectLinesWorstCase21Scans(benchmark::State& bench) {
  RunDetector(bench, ComplexBuffer{}, 20, 20 + 21);
}

// Noise with tones, started from the limit the adaptation settles on: the
// survivors then lie strictly inside the band 10 .. 40, so one scan is made.
void BM_DetectLinesTypicalAdaptive(benchmark::State& bench) {
  const ComplexBuffer input = NoisyTones(3);
  auto state = NewAnalysisState();
  const AnalysisSettings settings;
  state->DataLoaded = true;
  state->FftLast = 1023;
  for (int frame = 0; frame < 3; ++frame) {  // let the limit settle
    state->SpectrumBuffer = input;
    DetectLines(*state, settings);
  }
  int survivors = 0;
  for (int k = 10; k <= 501; ++k) survivors += state->SpectrumBuffer[k].re != 0.0 ? 1 : 0;
  if (survivors <= 10 || survivors >= 40) {
    bench.SkipWithError("the typical input does not settle inside the band");
    return;
  }
  RunDetector(bench, input, state->DetectLimit, state->DetectLimit);
}

BENCHMARK(BM_DetectLinesWorstCase21Scans)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DetectLinesTypicalAdaptive)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sonavel
