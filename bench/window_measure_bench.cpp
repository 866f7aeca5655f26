// The window's Measure on a two-minute 48 kHz AAC recording in an M4A file
// (made by the ffmpeg program, which the benchmark needs): from the click to
// the result, the recording decoded at its opening as the window does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/window/sonavel_window.h"
#include "decode/ffmpeg_decoder.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

void BM_WindowMeasureTwoMinuteM4a(benchmark::State& bench) {
  test::TempDir dir("sonavel-measure-bench");
  flyby::FlybyOptions options;
  options.seconds = 120;
  options.rate = 48000;
  const std::string wav = dir.Write("pass.wav", flyby::FlybyWav(options));
  const std::string m4a = dir.PathOf("pass.m4a");
  const std::string encode =
      "ffmpeg -nostdin -loglevel error -i '" + wav + "' -c:a aac -b:a 128k '" + m4a + "'";
  if (std::system(encode.c_str()) != 0) {
    bench.SkipWithError("ffmpeg could not make the M4A file");
    return;
  }
  std::unique_ptr<AnalysisState> state = NewAnalysisState();
  test::FakePlatform platform;
  BoxFont font;
  TSonavel window(*state, platform, kEnglishEdition, font);
  FfmpegDecoder other_formats;
  window.SetDecoder(&other_formats);
  window.FormCreate({m4a});
  window.Timer1Timer();
  for (auto _ : bench) {
    window.Controls().MeasureButton.Click();
    // The window's timer looks at the run; here as often as the run may end.
    while (window.Measuring()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      window.MeasureTimerTimer();
    }
  }
  if (!window.Measured() || window.Measured()->passes.size() != 1)
    bench.SkipWithError("the pass was not measured");
}
BENCHMARK(BM_WindowMeasureTwoMinuteM4a)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sonavel
