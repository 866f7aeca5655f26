// A resize of the window that keeps its results (the measured curves, the
// snapped lines, the result panel), against one plain refresh of the same
// recording: the resize's redraw is a refresh and the curves over it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "app/window/sonavel_window.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

// The window of the English edition on an 8 s fly-by at 150 km/h (22050 Hz),
// measured when `measured` and with both tones of a harmonic snapped.
struct Window {
  explicit Window(bool measured) {
    const std::string path = dir.Write("pass.wav", flyby::FlybyWav(flyby::FlybyOptions{}));
    window = std::make_unique<TSonavel>(*state, platform, kEnglishEdition, font);
    window->FormCreate({path});
    window->Timer1Timer();
    if (!measured) return;
    window->Controls().MeasureButton.Click();
    while (window->Measuring()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      window->MeasureTimerTimer();
    }
    // The 600 Hz harmonic before (row 60, 1 s) and after (row 200, 7 s) the pass.
    window->Image1MouseDown(MouseButton::Left, 10 + 675 * 1024 / 22050, 200);
    window->Image1MouseDown(MouseButton::Right, 10 + 525 * 1024 / 22050, 60);
  }

  test::TempDir dir{"sonavel-resize-bench"};
  std::unique_ptr<AnalysisState> state = NewAnalysisState();
  test::FakePlatform platform;
  BoxFont font;
  std::unique_ptr<TSonavel> window;
};

void BM_Refresh(benchmark::State& bench) {
  Window w(false);
  for (auto _ : bench) w.window->ToolButton3Click();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The same refresh of the measured window: the picture, then the curves over it.
void BM_RefreshKeepingResults(benchmark::State& bench) {
  Window w(true);
  for (auto _ : bench) w.window->ToolButton3Click();
}
BENCHMARK(BM_RefreshKeepingResults)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// Between two sizes a few pixels apart, so that the picture it redraws is
// the refresh's own size; each resize followed by its delayed redraw.
void BM_ResizeKeepingResults(benchmark::State& bench) {
  Window w(true);
  if (!w.window->Measured() || w.window->Measured()->passes.empty())
    bench.SkipWithError("the fly-by was not measured");
  bool large = false;
  for (auto _ : bench) {
    large = !large;
    w.window->Controls().Window.SetSize(large ? 850 : 846, large ? 442 : 438);
    w.window->FormResize();
    w.window->Timer1Timer();
  }
}
BENCHMARK(BM_ResizeKeepingResults)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sonavel
