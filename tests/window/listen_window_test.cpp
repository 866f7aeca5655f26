// Listening in the window on the fake platform: the button in both editions,
// the picture and the table while it listens, an input that goes away or is
// not there, and the recording opened when it ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/window/listen_picture.h"
#include "app/window/sonavel_window.h"
#include "support/scripted_capture_reader.h"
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

  // Lets the listening's timer tick until `done` holds; ctest's timeout
  // catches a hang.
  void TickUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

// An input that gives 40 blocks of 800 frames (4 s at 8 kHz), then is
// pulled out: the window says so in its edition's words, keeps all 4 s and
// opens them, and shows its views again.
TEST_F(ListenWindowTest, AnInputThatGoesAwayLeavesItsSoundKeptOpenedAndTold) {
  for (const EditionCase& c : kEditions) {
    SCOPED_TRACE(c.edition->Name);
    StartWith(*c.edition);
    EXPECT_EQ(w().ListenButton.Caption(), c.caption);
    const std::vector<long> plan(40, 800);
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
    EXPECT_EQ(state_->Recording.Frames(), 40 * 800);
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
