// The window on a small screen: a long recording's overview strip and the time
// scale never push it past the screen's work area, and the edition's smallest
// size still holds.
#include <gtest/gtest.h>

#include "app/window/sonavel_window.h"
#include "app/window/window_layout.h"
#include "support/fake_platform.h"
#include "support/long_recording.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

namespace sonavel {
namespace {

class WindowScreenTest : public ::testing::Test {
 protected:
  void Start(const Edition& edition) {
    window_.reset();
    window_ = std::make_unique<TSonavel>(*state_, platform_, edition, font_);
    clock_ = std::make_unique<test::ManualClock>(
        w().Timer1, [this](const std::function<void()>& tick) { window_->Guarded(tick); });
    window_->Guarded([&] { window_->FormCreate({}); });  // the dialog is cancelled
  }
  void Open(const std::string& path) {
    platform_.dialog_answers.push_back(path);
    window_->Guarded([&] { w().ToolButton1.Click(); });
  }
  // The user gives the window this outer size.
  void Resize(const Rect& bounds) {
    w().Window.SetBounds(bounds);
    window_->Guarded([&] { window_->FormResize(); });
  }
  WindowControls& w() { return window_->Controls(); }
  // The window as the screen holds it: the model's outer size and the strips.
  Rect OnScreen() {
    const Rect b = w().Window.Bounds();
    return {b.left, b.top, b.width + (w().TimeAxis.Visible() ? kTimeAxisWidth : 0),
            b.height + (w().Overview.Visible() ? kOverviewHeight : 0)};
  }

  test::TempDir dir_{"sonavel-window-screen"};
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  test::FakePlatform platform_;
  BoxFont font_;
  std::unique_ptr<TSonavel> window_;
  std::unique_ptr<test::ManualClock> clock_;
};

TEST_F(WindowScreenTest, ALongRecordingsStripKeepsTheWindowWithinTheWorkArea) {
  const std::string path = dir_.Write("long.wav", test::ThreeMinuteWav());
  struct Case {
    const char* name;
    const Edition* edition;
    Rect area;    // the screen less its panels
    Rect window;  // as the user left it before the load
  };
  const Case cases[] = {
      // As tall as the work area of a 1920 x 1080 screen with a panel at the bottom.
      {"full height", &kEnglishEdition, {0, 0, 1920, 1040}, {0, 0, 1200, 1040}},
      {"full height", &kGermanEdition, {0, 0, 1920, 1040}, {0, 0, 1200, 1040}},
      // A 1024 x 600 screen with a panel of 32 at the top; the window low on it.
      {"small screen", &kEnglishEdition, {0, 32, 1024, 568}, {150, 120, 846, 470}},
      {"small screen", &kGermanEdition, {0, 32, 1024, 568}, {150, 120, 990, 560}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + c.edition->Name);
    platform_ = {};
    platform_.available = c.area;
    Start(*c.edition);
    Resize(c.window);
    Open(path);
    ASSERT_TRUE(w().Overview.Visible());
    const Rect shown = OnScreen();
    EXPECT_GE(shown.left, c.area.left);
    EXPECT_GE(shown.top, c.area.top);
    EXPECT_LE(shown.left + shown.width, c.area.left + c.area.width);
    EXPECT_LE(shown.top + shown.height, c.area.top + c.area.height);
    // The picture gave the strip its room, and the geometry followed.
    EXPECT_EQ(w().Image1.Height(), w().Window.Height() - 167);
    EXPECT_EQ(state_->Baseline, w().Image1.Height() - 21);
    // The strip sits below the content, the status bar below it: both in the area.
    EXPECT_EQ(w().Overview.Top(), w().Window.Height() - kFrameHeight - kStatusBarHeight);
    EXPECT_GE(w().Window.Width(), w().Window.MinWidth());
    EXPECT_GE(w().Window.Height(), w().Window.MinHeight());
  }
}

TEST_F(WindowScreenTest, AWindowThatFitsIsLeftAsItIs) {
  platform_.available = {0, 0, 1920, 1040};
  Start(kEnglishEdition);
  const Rect before = {300, 200, 1000, 600};
  Resize(before);
  Open(dir_.Write("long.wav", test::ThreeMinuteWav()));
  ASSERT_TRUE(w().Overview.Visible());
  EXPECT_EQ(w().Window.Bounds(), before);
  EXPECT_EQ(w().Image1.Height(), 600 - 167);
}

}  // namespace
}  // namespace sonavel
