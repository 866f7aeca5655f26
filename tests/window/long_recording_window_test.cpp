// The window with a recording longer than the store: the overview strip and
// its part, the progress of a long load, drops, playback of the whole
// recording, and a screen that a failed load leaves clean.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "app/window/sonavel_window.h"
#include "app/window/window_layout.h"
#include "support/fake_platform.h"
#include "support/long_recording.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

// Stands in for the decoder of the other formats: tells a quarter of
// progress at a time, then fails or reads the WAV bytes it holds.
class SteppedDecoder : public RecordingDecoder {
 public:
  LoadResult Decode(AnalysisState& state, const Edition& edition, LoadObserver& observer) override {
    for (double done : {0.25, 0.5, 0.75, 1.0}) observer.Progress(done);
    if (wav.empty()) throw SonavelError("Damaged file");
    SpanByteSource source(wav);
    return ReadWavefile(state, edition, source, observer);
  }

  std::vector<uint8_t> wav;
};

class LongRecordingWindowTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, bytes);
  }
  std::string LongFile() {
    if (long_path_.empty()) long_path_ = Write("long.wav", test::ThreeMinuteWav());
    return long_path_;
  }
  std::string ShortFile() { return Write("short.wav", test::ToneWav(2, 44100, 16, 30000)); }

  void Start(const Edition& edition, std::vector<std::string> arguments = {}) {
    window_ = std::make_unique<TSonavel>(*state_, platform_, edition, font_);
    clock_ = std::make_unique<test::ManualClock>(
        w().Timer1, [this](const std::function<void()>& tick) { window_->Guarded(tick); });
    window_->Guarded([&] { window_->FormCreate(arguments); });
  }
  void Open(const std::string& path) {
    platform_.dialog_answers.push_back(path);
    window_->Guarded([&] { w().ToolButton1.Click(); });
  }

  WindowControls& w() { return window_->Controls(); }
  const StatusBar& Bar() { return w().StatusBar1; }
  int ColouredPixels() {
    int n = 0;
    for (uint32_t p : w().Image1.Picture()) n += p != kWhite ? 1 : 0;
    return n;
  }
  void MarkLabel() { w().Label1.SetCaption("sentinel"); }
  bool RefreshedSinceMark() { return w().Label1.Caption() != "sentinel"; }
  // Sets both markers, so that the speed label shows a speed.
  void MeasureASpeed() {
    window_->Guarded([&] { window_->Image1MouseDown(MouseButton::Left, 110, 100); });
    window_->Guarded([&] { window_->Image1MouseDown(MouseButton::Right, 90, 100); });
    ASSERT_EQ(w().Label1.Caption().rfind("Speed: ", 0), 0u) << w().Label1.Caption();
  }

  test::TempDir dir_{"sonavel-long-window"};
  std::string long_path_;
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  test::FakePlatform platform_;
  BoxFont font_;
  std::unique_ptr<TSonavel> window_;
  std::unique_ptr<test::ManualClock> clock_;
};

TEST_F(LongRecordingWindowTest, ALongRecordingShowsTheOverviewWithTheFirstPartMarked) {
  Start(kEnglishEdition, {LongFile()});
  ASSERT_TRUE(platform_.errors.empty()) << platform_.errors.front();
  const OverviewStrip& strip = w().Overview;
  EXPECT_TRUE(strip.Visible());
  EXPECT_EQ(strip.RecordingFrames(), test::kLongFrames);
  EXPECT_EQ(strip.Levels().size(), 1407u);  // 1440000 frames in levels of 1024
  EXPECT_EQ(strip.PartStart(), 0);
  EXPECT_EQ(strip.PartFrames(), kMaxSamples);
  // Across the client area of the 846 x 438 window, where its status bar would be.
  EXPECT_EQ(strip.Bounds(), (Rect{0, 438 - 34 - 21, 838, kOverviewHeight}));
  ASSERT_EQ(Bar().PanelCount(), 6);
  EXPECT_EQ(Bar().PanelText(5), "Part from 0.0 s");
  EXPECT_EQ(Bar().PanelWidth(5), kPartPanelWidth);
  EXPECT_EQ(Bar().PanelText(3), "180.0 s");
  // The strip takes no room from the window's own size, so the drawing keeps its geometry.
  EXPECT_EQ(w().Window.Bounds(), (Rect{537, 321, 846, 438}));
  EXPECT_EQ(w().Image1.Bounds().height, 271);
  EXPECT_GT(ColouredPixels(), 100);
}

TEST_F(LongRecordingWindowTest, TheGermanWindowNamesThePartInGerman) {
  platform_.dialog_answers.push_back(LongFile());
  Start(kGermanEdition);
  ASSERT_TRUE(w().Overview.Visible());
  EXPECT_EQ(Bar().PanelText(5), "Teil ab 0.0 s");
}

TEST_F(LongRecordingWindowTest, APressOnTheStripCentresThePartThereAndRefreshesAtOnce) {
  Start(kEnglishEdition, {LongFile()});
  ASSERT_EQ(w().Overview.Width(), 838);
  // The middle of a column of 838 over 1440000 frames; the part of 700000
  // frames centred there, or moved back inside the recording (at most 740000).
  struct Case {
    int x;
    int64_t start;
    const char* text;
  };
  const Case cases[] = {
      {419, 720859 - 350000, "Part from 46.4 s"},  // 1440000 * 419.5 / 838 = 720859.2
      {837, 740000, "Part from 92.5 s"},           // the last column: the end of the recording
      {2000, 740000, "Part from 92.5 s"},          // right of the strip counts as its end
      {-5, 0, "Part from 0.0 s"},                  // left of it as its start
      {300, 516372 - 350000, "Part from 20.8 s"},  // 1440000 * 300.5 / 838 = 516372.3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const std::vector<uint32_t> before = w().Image1.Picture();
    const int64_t start_before = state_->PartStart;
    MarkLabel();
    window_->Guarded([&] { w().Overview.Press(c.x); });
    EXPECT_EQ(state_->PartStart, c.start);
    EXPECT_EQ(w().Overview.PartStart(), c.start);
    EXPECT_EQ(Bar().PanelText(5), c.text);
    EXPECT_EQ(state_->SampleCount, kMaxSamples);
    if (c.start != start_before) {
      EXPECT_TRUE(RefreshedSinceMark());
      EXPECT_NE(w().Image1.Picture(), before);
    } else {
      EXPECT_FALSE(RefreshedSinceMark());  // the same part: nothing to redo
    }
  }
  EXPECT_TRUE(platform_.errors.empty());
}

TEST_F(LongRecordingWindowTest, ADragMovesThePartAtOnceAndRefreshes250msAfterItsLastStep) {
  Start(kEnglishEdition, {LongFile()});
  clock_->Advance(1000);
  MarkLabel();
  for (int x : {100, 200, 300}) {
    window_->Guarded([&] { w().Overview.Drag(x); });
    clock_->Advance(100);
  }
  EXPECT_EQ(state_->PartStart, 516372 - 350000);
  EXPECT_EQ(Bar().PanelText(5), "Part from 20.8 s");
  EXPECT_FALSE(RefreshedSinceMark());
  clock_->Advance(150);
  EXPECT_TRUE(RefreshedSinceMark());
}

TEST_F(LongRecordingWindowTest, AShortRecordingShowsNoStripAndLeavesTheWindowAsItWas) {
  Start(kEnglishEdition, {ShortFile()});
  EXPECT_FALSE(w().Overview.Visible());
  EXPECT_EQ(Bar().PanelCount(), 5);
  EXPECT_EQ(w().Window.Bounds(), (Rect{537, 321, 846, 438}));
  EXPECT_EQ(platform_.keep_responsive, 0);
  EXPECT_FALSE(w().Gauge1.Visible());
}

TEST_F(LongRecordingWindowTest, TheNextLoadHidesOrRenewsTheStrip) {
  Start(kEnglishEdition, {LongFile()});
  window_->Guarded([&] { w().Overview.Press(419); });
  ASSERT_NE(state_->PartStart, 0);
  Open(ShortFile());
  EXPECT_FALSE(w().Overview.Visible());
  EXPECT_EQ(Bar().PanelCount(), 5);
  Open(LongFile());
  EXPECT_TRUE(w().Overview.Visible());
  EXPECT_EQ(w().Overview.PartStart(), 0);
  EXPECT_EQ(Bar().PanelText(5), "Part from 0.0 s");
  // A press now moves the new recording's part.
  window_->Guarded([&] { w().Overview.Press(837); });
  EXPECT_EQ(state_->PartStart, 740000);
}

TEST_F(LongRecordingWindowTest, ALoadShowsItsProgressInTheGaugeAndHidesItWhenItEnds) {
  struct Case {
    const char* name;
    std::vector<uint8_t> wav;  // empty: the decoder fails
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"loads", test::ThreeMinuteWav(), {}},
      {"fails", {}, {"Sonavel|Damaged file."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_ = {};
    Start(kEnglishEdition, {ShortFile()});
    SteppedDecoder decoder;
    decoder.wav = c.wav;
    window_->SetDecoder(&decoder);
    ASSERT_EQ(Bar().PanelText(2), "30000 Samples");
    std::vector<std::pair<bool, int>> seen;  // the gauge: visible, progress
    std::string panels;  // panels 1 to 3 while the decoder's own progress repaints
    platform_.on_keep_responsive = [&] {
      seen.emplace_back(w().Gauge1.Visible(), w().Gauge1.Progress());
      if (seen.size() <= 4)
        for (int panel = 1; panel <= 3; ++panel) panels += Bar().PanelText(panel) + "|";
    };
    Open(Write("other.format", {'N', 'O', 'T', ' ', 'R', 'I', 'F', 'F'}));
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(std::vector(seen.begin(), seen.begin() + 4),
              (std::vector<std::pair<bool, int>>{{true, 25}, {true, 50}, {true, 75}, {true, 100}}));
    // The decoder tells no status text before its progress: none of the short
    // recording's may show while the window repaints.
    EXPECT_EQ(panels, std::string(12, '|'));
    EXPECT_FALSE(w().Gauge1.Visible());
    EXPECT_EQ(platform_.errors, c.errors);
    window_.reset();
  }
}

TEST_F(LongRecordingWindowTest, TheTimerAndDropsWaitWhileALoadLetsTheWindowRepaint) {
  Start(kEnglishEdition, {ShortFile()});
  SteppedDecoder decoder;
  decoder.wav = test::ThreeMinuteWav();
  window_->SetDecoder(&decoder);
  const std::string dropped = ShortFile();
  int shows_during_load = 0;
  platform_.on_keep_responsive = [&] {
    const int shows = w().Image1.ShowCount();
    w().Timer1.SetRunning(true);
    clock_->Advance(1000);  // ticks that would refresh half a recording
    window_->FileDropped(dropped);
    shows_during_load += w().Image1.ShowCount() - shows;
  };
  const std::string path = Write("other.format", {'N', 'O', 'T', ' ', 'R', 'I', 'F', 'F'});
  Open(path);
  EXPECT_GT(platform_.keep_responsive, 0);
  EXPECT_EQ(shows_during_load, 0);
  EXPECT_EQ(state_->FileName, path);
  EXPECT_TRUE(w().Overview.Visible());
  // The timer still runs, and refreshes after the load.
  platform_.on_keep_responsive = nullptr;
  MarkLabel();
  clock_->Advance(250);
  EXPECT_TRUE(RefreshedSinceMark());
}

TEST_F(LongRecordingWindowTest, ADroppedFileOpensAsIfChosenInTheDialog) {
  Start(kEnglishEdition, {ShortFile()});
  window_->Guarded([&] { window_->FileDropped(LongFile()); });
  EXPECT_EQ(w().Window.Caption(), "Sonavel  " + LongFile());
  EXPECT_EQ(Bar().PanelText(0), LongFile());
  EXPECT_EQ(Bar().PanelText(1), "8000 Hz Samplerate");
  EXPECT_TRUE(w().Overview.Visible());
  EXPECT_TRUE(w().ToolButton3.Enabled());
  EXPECT_TRUE(platform_.dialogs.empty());

  const std::string missing = dir_.PathOf("missing.wav");
  window_->Guarded([&] { window_->FileDropped(missing); });
  EXPECT_EQ(w().Window.Caption(), "Sonavel  " + missing);
  EXPECT_EQ(Bar().PanelText(0), "!! file load ERROR !!");
  EXPECT_FALSE(w().ToolButton3.Enabled());
}

TEST_F(LongRecordingWindowTest, PlaybackPlaysTheWholeRecordingNotThePart) {
  Start(kEnglishEdition, {LongFile()});
  window_->Guarded([&] { w().Overview.Press(419); });
  window_->Guarded([&] { w().ToolButton2.Click(); });
  EXPECT_EQ(platform_.played, (std::vector<const RecordingSamples*>{&state_->Recording}));
  EXPECT_EQ(platform_.played_frames, (std::vector<int64_t>{test::kLongFrames}));
}

TEST_F(LongRecordingWindowTest, AFailedLoadClearsWhatTheRecordingBeforeShowed) {
  // The three minutes cut inside the stored part: the reader fails after
  // it has told rate, frames and duration of what the header says.
  std::vector<uint8_t> cut = test::ThreeMinuteWav();
  cut.resize(44 + 2 * 600000);
  struct Case {
    const char* name;
    std::string path;
    std::optional<std::string> error;   // the error box, if any
    std::array<std::string, 4> panels;  // 1 to 3 after the failure
  };
  const Case cases[] = {
      {"missing", dir_.PathOf("missing.wav"), std::nullopt, {"", "", "", ""}},
      {"directory", dir_.Path().string(), std::nullopt, {"", "", "", ""}},
      {"cut inside the part",
       Write("cut.wav", cut),
       "Sonavel|Read beyond end of file.",
       {"", "8000 Hz Samplerate", "1440000 Samples", "180.0 s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_ = {};
    Start(kEnglishEdition, {LongFile()});
    MeasureASpeed();
    ASSERT_TRUE(w().Overview.Visible());
    ASSERT_GT(ColouredPixels(), 100);
    Open(c.path);
    EXPECT_EQ(ColouredPixels(), 0);
    EXPECT_EQ(w().Image1.PictureWidth(), w().Image1.Width());  // shown, white
    EXPECT_EQ(w().Label1.Caption(), "");
    for (int panel = 1; panel <= 3; ++panel) EXPECT_EQ(Bar().PanelText(panel), c.panels[panel]);
    EXPECT_FALSE(w().Overview.Visible());
    EXPECT_EQ(Bar().PanelCount(), 5);
    EXPECT_FALSE(w().Gauge1.Visible());
    if (c.error) {
      EXPECT_EQ(platform_.errors, (std::vector<std::string>{*c.error}));
    } else {
      EXPECT_TRUE(platform_.errors.empty());
    }
  }
}

}  // namespace
}  // namespace sonavel
