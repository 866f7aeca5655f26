// The intensity view of a 30 s 48 kHz mono fly-by drawn from the spectrogram
// the measurement kept, with its curves: at the window's design size and at
// a large window's, over the curves' band and over the whole band. And the
// spectrogram the view computes itself before any measurement.
#include <benchmark/benchmark.h>

#include "app/window/intensity_viewer.h"
#include "measure/flyby_measurement.h"
#include "measure/spectrogram_picture.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

const RecordingSamples& Recording() {
  static const RecordingSamples r = [] {
    flyby::FlybyOptions o;
    o.seconds = 30;
    o.rate = 48000;
    o.pass_time_s = 15;
    const auto channels = flyby::Simulate(o);
    RecordingSamples r;
    r.Reset(1, o.rate, RecordingSamples::Precision::Int16);
    std::vector<float> samples(channels[0].begin(), channels[0].end());
    r.AppendFloat(samples.data(), static_cast<int64_t>(samples.size()));
    return r;
  }();
  return r;
}

const Measurement& Measured() {
  static const Measurement m = [] {
    MeasureSettings settings;
    settings.keep_spectrogram = true;
    return MeasureFlyBys(Recording(), settings);
  }();
  return m;
}

// Arguments: the picture's width and height, and 1 for the whole band.
void BM_DrawIntensityView(benchmark::State& state) {
  const Measurement& m = Measured();
  if (m.passes.empty()) state.SkipWithError("the pass was not found");
  IntensityViewer viewer;
  viewer.SetData(std::make_shared<const MeasuringSpectrogram>(m.spectrogram), m.passes);
  viewer.SetSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (state.range(2) == 1) viewer.ZoomFrequency(0, -100);
  BoxFont font;
  OffscreenBitmap bitmap(font);
  for (auto _ : state) {
    viewer.Draw(bitmap, "dB");
    benchmark::DoNotOptimize(bitmap.Pixels().data());
  }
  state.counters["frames"] = m.spectrogram.frames;
  state.counters["bins"] = m.spectrogram.bins;
}
BENCHMARK(BM_DrawIntensityView)
    ->Args({615, 271, 0})
    ->Args({615, 271, 1})
    ->Args({1400, 800, 0})
    ->Args({1400, 800, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ComputeSpectrogram(benchmark::State& state) {
  const HeldRecording mix(Recording());
  for (auto _ : state) {
    MeasuringSpectrogram g = ComputeMeasuringSpectrogram(mix, MeasureSettings{});
    benchmark::DoNotOptimize(g.level_db.data());
  }
}
BENCHMARK(BM_ComputeSpectrogram)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sonavel
