// Listening in the window on the fake platform: the button in both editions,
// the picture and the table while it listens, an input that goes away or is
// not there, and the recording opened when it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/window/listen_picture.h"
#include "app/window/sonavel_window.h"
#include "support/scripted_capture_reader.h"
#include "support/speed_trial.h"
#include "support/started_window.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

class ListenWindowTest : public test::StartedWindowTest {
 protected:
  ListenWindowTest() : StartedWindowTest("sonavel-listen-window") {}

  // The window with the demo open, its recordings going to `folder_`.
  void StartWith(const Edition& edition) {
    Start(edition, SONAVEL_DEMO);
    fs::create_directories(folder_);
    platform_.recordings_folder = folder_;
    listen_clock_ = std::make_unique<test::ManualClock>(
        w().ListenTimer, [this](const std::function<void()>& tick) { window_->Guarded(tick); });
  }

  // Lets the listening's timer tick until `done` holds, as often as the
  // event loop would, so that the picture takes its share of the machine and
  // no more; ctest's timeout catches a hang.
  void TickUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      listen_clock_->Advance(200);
    }
  }

  // What would change the recording or the picture under the listening.
  std::vector<const ToolButton*> Held() {
    return {&w().ToolButton1, &w().ToolButton2, &w().MeasureButton, &w().IntensityButton};
  }

  std::vector<fs::path> Kept() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder_)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::string folder_ = dir_.PathOf("recordings");
  std::unique_ptr<test::ManualClock> listen_clock_;
};

struct EditionCase {
  const Edition* edition;
  const char* caption;
  const char* gone;  // the start of the message when the input goes away
};

const EditionCase kEditions[] = {
    {&kEnglishEdition, "Listen", "The sound input \"usb-mic\" went away while listening"},
    {&kGermanEdition, "Hören", "Der Toneingang \"usb-mic\" ist während des Zuhörens verschwunden"},
};

// An input that gives 500 periods of 64 frames (4 s at 8 kHz), then is
// pulled out: the window says so in its edition's words, keeps all 4 s and
// opens them, and shows its views again.
TEST_F(ListenWindowTest, AnInputThatGoesAwayLeavesItsSoundKeptOpenedAndTold) {
  for (const EditionCase& c : kEditions) {
    SCOPED_TRACE(c.edition->Name);
    StartWith(*c.edition);
    EXPECT_EQ(w().ListenButton.Caption(), c.caption);
    const std::vector<long> plan(500, 64);
    window_->SetCaptureOpener([&](const std::string&, const CaptureRequest&, const CaptureTexts&) {
      return std::make_unique<test::ScriptedCaptureReader>(plan, -ENODEV, 1);
    });
    const std::vector<uint32_t> picture = w().Image1.Picture();
    Press(w().ListenButton);
    ASSERT_TRUE(window_->Listening());
    EXPECT_TRUE(w().ListenButton.Down());
    EXPECT_TRUE(w().ListenImage.Visible());
    EXPECT_TRUE(w().ListenTable.Visible());
    EXPECT_FALSE(w().Image1.Visible());
    EXPECT_FALSE(w().Results.Visible());
    EXPECT_EQ(w().ListenImage.Bounds(), w().Image1.Bounds());
    EXPECT_EQ(w().ListenTable.Headings(), c.edition->Listen.Columns);
    // What would change the recording or the picture under it waits.
    for (const ToolButton* held : Held()) EXPECT_FALSE(held->Enabled());
    EXPECT_TRUE(w().ListenButton.Enabled());

    // Copied as it shows: the picture of the sound, not the 2D picture under it.
    window_->Guarded([&] { window_->CopyPicture(); });
    ASSERT_EQ(platform_.copied.size(), 1u);
    EXPECT_EQ(platform_.copied[0].pixels, w().ListenImage.Picture());
    TickUntil([&] { return !window_->Listening(); });
    ASSERT_EQ(platform_.errors.size(), 1u);
    EXPECT_NE(platform_.errors[0].find(c.gone), std::string::npos) << platform_.errors[0];
    const std::vector<fs::path> kept = Kept();
    ASSERT_GE(kept.size(), 1u);
    const fs::path wav = kept.back().extension() == ".wav" ? kept.back() : kept.front();
    EXPECT_NE(platform_.errors[0].find(wav.string()), std::string::npos) << platform_.errors[0];
    // Opened like any recording: the whole of it, every view back.
    EXPECT_EQ(state_->FileName, wav.string());
    ASSERT_TRUE(state_->FileValid);
    EXPECT_EQ(state_->Recording.Frames(), 500 * 64);
    EXPECT_EQ(state_->SampleRate, 8000);
    EXPECT_FALSE(w().ListenButton.Down());
    EXPECT_FALSE(w().ListenImage.Visible());
    EXPECT_FALSE(w().ListenTable.Visible());
    EXPECT_TRUE(w().Image1.Visible());
    EXPECT_TRUE(w().Results.Visible());
    EXPECT_NE(w().Image1.Picture(), picture);  // the new recording's
    for (const ToolButton* back : Held()) EXPECT_TRUE(back->Enabled());
    fs::remove_all(folder_);
  }
}

// Three minutes of a speed trial through real ALSA (the test configuration's
// device reads the trial's samples from a raw file): three rows with a speed,
// each interval holding the truth, kept beside the recording; the recording
// holds the samples captured and opens with the three passes. (That they are
// the passes `measure` finds in it, the command line's test of the same
// trial shows: both listen with the same live measurement.)
TEST_F(ListenWindowTest, ASpeedTrialThroughAlsaGivesARowPerPassAndTheRecordingOpensWithThem) {
  const fs::path corpus = SONAVEL_SHARED_CORPUS;
  if (!fs::is_directory(corpus / "esc50-fold1"))
    GTEST_SKIP() << "the shared corpus " << corpus
                 << " is missing: the speed trial moves its real sounds past the microphone";
  const std::string raw = dir_.PathOf("trial.raw");
  const test::SpeedTrial trial =
      test::WriteSpeedTrial(SONAVEL_FLYBY, corpus.string(), dir_.Path().string(), raw);
  setenv("ALSA_CONFIG_PATH", SONAVEL_LISTEN_ALSA_CONF, 1);
  StartWith(kEnglishEdition);
  window_->SetListenDevice("sonavel_test_source:INFILE='" + raw + "'");
  window_->SetListenRequest({.rate = test::SpeedTrial::kRate, .channels = 1});
  Press(w().ListenButton);
  ASSERT_TRUE(window_->Listening());
  TickUntil([&] { return window_->SecondsListened() >= test::SpeedTrial::kSeconds; });
  Press(w().ListenButton);
  ASSERT_FALSE(window_->Listening());
  unsetenv("ALSA_CONFIG_PATH");
  EXPECT_TRUE(platform_.errors.empty()) << platform_.errors.front();

  const std::vector<FlyByPass>& heard = window_->ListenPasses();
  ASSERT_EQ(heard.size(), trial.passes.size());
  for (size_t i = 0; i < heard.size(); ++i) {
    const test::TrialPass& truth = trial.passes[i];
    SCOPED_TRACE(truth.source.empty() ? "the propeller" : truth.source);
    EXPECT_NEAR(heard[i].time_s.value, truth.closest_s, 0.1);
    EXPECT_LE(heard[i].speed_ms.low * 3.6, truth.speed_kmh);
    EXPECT_GE(heard[i].speed_ms.high * 3.6, truth.speed_kmh);
  }
  // A row each, and the refused candidates' rows besides, also in the file.
  int speeds = 0;
  for (const TableRow& row : w().ListenTable.Rows()) speeds += row.muted ? 0 : 1;
  EXPECT_EQ(speeds, 3);
  const fs::path wav = state_->FileName;
  ASSERT_EQ(wav.parent_path(), fs::path(folder_));
  std::ifstream csv(fs::path(wav).replace_extension(".csv"));
  int lines = 0;
  for (std::string line; std::getline(csv, line);) ++lines;
  EXPECT_EQ(lines, 1 + static_cast<int>(w().ListenTable.Rows().size()));

  // The recording: the samples captured, at their rate, opened with the passes.
  ASSERT_TRUE(state_->FileValid);
  ASSERT_GE(state_->Recording.Frames(), static_cast<int64_t>(trial.samples.size()));
  std::vector<int16_t> kept;
  while (kept.size() < trial.samples.size()) {
    const std::span<const int16_t> run =
        state_->Recording.Int16Run(0, static_cast<int64_t>(kept.size()),
                                   static_cast<int64_t>(trial.samples.size() - kept.size()));
    ASSERT_FALSE(run.empty());
    kept.insert(kept.end(), run.begin(), run.end());
  }
  EXPECT_TRUE(kept == trial.samples) << "the recording is not the samples captured";
  ASSERT_TRUE(window_->Measured().has_value());
  EXPECT_EQ(window_->Measured()->passes.size(), 3u);
}

struct MissingCase {
  const Edition* edition;
  const char* device;
  bool folder;
  const char* message;
};

// Nothing to listen to, or nowhere to keep it: the error box says which,
// and the window stays as it was, nothing written.
TEST_F(ListenWindowTest, NoInputOrNoFolderIsToldAndNothingChanges) {
  setenv("ALSA_CONFIG_PATH", SONAVEL_LISTEN_ALSA_CONF, 1);
  const MissingCase cases[] = {
      {&kEnglishEdition, "sonavel_no_such_input", true,
       "There is no sound input \"sonavel_no_such_input\""},
      {&kGermanEdition, "sonavel_no_such_input", true,
       "Es gibt keinen Toneingang \"sonavel_no_such_input\""},
      {&kEnglishEdition, "default", false, "no folder for the recordings"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.message);
    StartWith(*c.edition);
    if (!c.folder) platform_.recordings_folder.clear();
    window_->SetListenDevice(c.device);
    const std::string file = state_->FileName;
    Press(w().ListenButton);
    EXPECT_FALSE(window_->Listening());
    ASSERT_EQ(platform_.errors.size(), 1u);
    EXPECT_NE(platform_.errors[0].find(c.message), std::string::npos) << platform_.errors[0];
    EXPECT_FALSE(w().ListenButton.Down());
    EXPECT_TRUE(w().Image1.Visible());
    EXPECT_FALSE(w().ListenImage.Visible());
    EXPECT_TRUE(w().ToolButton1.Enabled());
    EXPECT_EQ(state_->FileName, file);
    EXPECT_TRUE(Kept().empty());
  }
  unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
}  // namespace sonavel
