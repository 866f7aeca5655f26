// A whole refresh of the longest recording the store takes: 700,000 stereo
// frames, both channels, N = 1024, the adaptive line detector, the 2D view;
// once without drawing and once drawn into a bitmap of the window's size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analysis/fft.h"
#include "analysis/refresh.h"
#include "app/window/display.h"
#include "support/analysis_rig.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

// The drawing is measured on its own: the plain run has an observer that ignores the frames.

// A 300 Hz blade tone with harmonics over noise at 44.1 kHz, as a fly-by
// recording would hold it.
void FillRecording(AnalysisState& s) {
  std::mt19937 noise(7);
  std::normal_distribution<double> hiss(0.0, 6.0);
  for (int p = 1; p <= 700000; ++p) {
    double t = p / 44100.0;
    for (int c = 0; c < 2; ++c) {
      double x = hiss(noise);
      for (int h = 1; h <= 4; ++h) x += 20.0 / h * std::sin(2 * M_PI * 300 * h * t + c);
      s.Samples[c][p] = static_cast<uint8_t>(std::lround(std::clamp(128 + x, 0.0, 255.0)));
    }
  }
  s.SampleCount = s.FrameTotal = 700000;
  s.SampleRate = 44100;
}

void Prepare(AnalysisState& s) {
  s.FftExponent = 10;
  FFTinit(s);
  FillRecording(s);
  s.GraphicMode = 2;
  s.ChannelChoice = 2;
  s.DetectorOn = s.DataLoaded = s.FileValid = true;
  s.HopUnits = Optimum(s);
}

template <typename RunRefresh>
void Run(benchmark::State& bench, AnalysisState& s, RunRefresh refresh) {
  for (auto _ : bench) {
    refresh();
    benchmark::DoNotOptimize(s.SpectrumBuffer[100].re);
  }
  bench.counters["frames"] = 2.0 * (s.FrameIndex - (s.EndOfData ? 1 : 0));
}

void BM_RefreshBothChannels(benchmark::State& bench) {
  auto s = NewAnalysisState();
  FrameObserver observer;
  Prepare(*s);
  AnalysisSettings settings;
  settings.channel_choice = 2;
  settings.hop_units = s->HopUnits;
  Run(bench, *s, [&] { Refresh(*s, settings, observer); });
}
BENCHMARK(BM_RefreshBothChannels)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_RefreshBothChannelsDrawn(benchmark::State& bench) {
  test::AnalysisRig rig;
  Prepare(*rig.state);
  Run(bench, *rig.state, [&] { rig.Refresh(); });
}
BENCHMARK(BM_RefreshBothChannelsDrawn)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sonavel
