#pragma once

// The window on the fake platform, started with a recording as its user
// starts it, its timers on manual clocks, for the tests of what runs on the
// window's workers: the measurement, the intensity view and the results.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/window/measure_curves.h"
#include "app/window/sonavel_window.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

namespace sonavel::test {

class StartedWindowTest : public ::testing::Test {
 protected:
  explicit StartedWindowTest(const std::string& scratch) : dir_(scratch) {}

  // A new window of the edition with `path` open: from the command line where
  // the edition reads it, else from the open dialog; then the refresh that
  // follows the load's resize.
  void Start(const Edition& edition, const std::string& path) {
    window_.reset();
    platform_ = {};
    if (!edition.ReadsCommandLine) platform_.dialog_answers.push_back(path);
    window_ = std::make_unique<TSonavel>(*state_, platform_, edition, font_);
    auto run = [this](const std::function<void()>& tick) { window_->Guarded(tick); };
    clock_ = std::make_unique<ManualClock>(w().Timer1, run);
    measure_clock_ = std::make_unique<ManualClock>(w().MeasureTimer, run);
    intensity_clock_ = std::make_unique<ManualClock>(w().IntensityTimer, run);
    window_->Guarded([&] {
      window_->FormCreate(edition.ReadsCommandLine ? std::vector<std::string>{path}
                                                   : std::vector<std::string>{});
    });
    clock_->Advance(250);
    ASSERT_TRUE(state_->FileValid);
  }

  WindowControls& w() { return window_->Controls(); }
  void Press(ToolButton& button) {
    window_->Guarded([&] { button.Click(); });
  }

  // Let the poll timers tick, as the event loop does, until the worker has
  // ended, however long a slow build takes: a hang is ctest's timeout to catch.
  void WaitForMeasurement() {
    WaitWhile([this] { return window_->Measuring(); }, *measure_clock_);
  }
  void WaitForIntensity() {
    WaitWhile([this] { return window_->IntensityComputing(); }, *intensity_clock_);
  }

  static int Count(const Image& image, uint32_t colour) {
    int n = 0;
    for (uint32_t p : image.Picture()) n += p == colour ? 1 : 0;
    return n;
  }
  // The pixels of the measured pass's curves over the 2D picture.
  int CurvePixels() { return Count(w().Image1, kMeasuredCurveColour); }

  TempDir dir_;
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  FakePlatform platform_;
  BoxFont font_;
  std::unique_ptr<TSonavel> window_;
  std::unique_ptr<ManualClock> clock_, measure_clock_, intensity_clock_;

 private:
  static void WaitWhile(const std::function<bool()>& busy, ManualClock& poll) {
    while (busy()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      poll.Advance(50);
    }
  }
};

}  // namespace sonavel::test
