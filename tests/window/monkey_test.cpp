// Thousands of random user actions on the window, from a fixed seed: loads of
// good, cut and missing files, every control at any value, resizes down to
// tiny German windows, clicks anywhere, refreshes and timer ticks. After each
// action the analysis state must hold together, and every error must have
// gone to the error box. Under AddressSanitizer the samples beyond the stored
// ones are poisoned, so a frame that reads them stops the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "app/window/sonavel_window.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SONAVEL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define SONAVEL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define SONAVEL_POISON(address, size) ((void)(address), (void)(size))
#define SONAVEL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace sonavel {
namespace {

namespace fs = std::filesystem;

class MonkeyTest : public ::testing::TestWithParam<const Edition*> {
 protected:
  void SetUp() override {
    auto cut = test::ToneWav(2, 44100, 16, 12000);
    cut.resize(cut.size() / 3);
    files_ = {
        Write("stereo16.wav", test::ToneWav(2, 44100, 16, 12000)),
        Write("mono8.wav", test::ToneWav(1, 8000, 8, 9000)),
        Write("long_mono8.wav", test::ToneWav(1, 44100, 8, 800000)),
        Write("short.wav", test::ToneWav(1, 8000, 16, 1024 + 3)),
        Write("empty.wav", test::WavBuilder().Pcm(2, 44100, 16).Data({}).Bytes()),
        Write("cut.wav", cut),
        Write("header_only.wav", std::vector<uint8_t>(cut.begin(), cut.begin() + 30)),
        Write("zero_rate.wav", test::WavBuilder().Pcm(1, 0, 8).Data({1, 2, 3}).Bytes()),
        Write("adpcm.wav", test::WavBuilder().Fmt(2, 1, 8000, 4, 256, {0, 0}).Data({1, 2}).Bytes()),
        dir_.PathOf("missing.wav"),
    };
  }
  void TearDown() override { SONAVEL_UNPOISON(&state_->Samples[0][0], sizeof state_->Samples); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, bytes);
  }

  // Only the stored samples of both channels may be read until the next load.
  void GuardSamples() {
    SONAVEL_UNPOISON(&state_->Samples[0][0], sizeof state_->Samples);
    for (int c = 0; c < 2; ++c) {
      uint8_t* channel = state_->Samples[c];
      SONAVEL_POISON(channel, 1);
      SONAVEL_POISON(channel + state_->SampleCount + 1, kMaxSamples - state_->SampleCount);
    }
  }

  void CheckInvariants(int step) {
    const AnalysisState& s = *state_;
    ASSERT_GE(s.FftExponent, 7) << "step " << step;
    ASSERT_LE(s.FftExponent, 10) << "step " << step;
    ASSERT_EQ(s.FftLast + 1, 1 << s.FftExponent) << "step " << step;
    ASSERT_EQ(s.TableStride, 1024 >> s.FftExponent) << "step " << step;
    ASSERT_GE(s.SampleCount, 0) << "step " << step;
    ASSERT_LE(s.SampleCount, kMaxSamples) << "step " << step;
    ASSERT_TRUE(s.ChannelChoice >= 0 && s.ChannelChoice <= 2) << "step " << step;
    ASSERT_TRUE(s.GraphicMode >= 1 && s.GraphicMode <= 3) << "step " << step;
  }

  test::TempDir dir_{"sonavel-monkey"};
  std::vector<std::string> files_;
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  test::FakePlatform platform_;
  BoxFont font_;
  std::unique_ptr<TSonavel> window_;
};

TEST_P(MonkeyTest, ThousandsOfRandomActionsKeepTheStateWhole) {
  const Edition& edition = *GetParam();
  std::mt19937 rng(edition.DWordOverflowIsError ? 2 : 1);
  auto pick = [&rng](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  auto answer = [&]() -> std::optional<std::string> {
    const int i = pick(0, static_cast<int>(files_.size()));
    if (i == static_cast<int>(files_.size())) return std::nullopt;  // cancel
    return files_[i];
  };

  platform_.dialog_answers.push_back(files_[0]);
  window_ = std::make_unique<TSonavel>(*state_, platform_, edition, font_);
  WindowControls& w = window_->Controls();
  test::ManualClock clock(w.Timer1,
                          [this](const std::function<void()>& tick) { window_->Guarded(tick); });
  window_->Guarded([&] { window_->FormCreate({files_[pick(0, 9)]}); });
  GuardSamples();

  const int kActions = 2500;
  // Actions during which a refresh ran, whatever started it (a load, a
  // control, the timer, the button), seen by the picture it showed.
  int refreshes_seen = 0;
  for (int step = 0; step < kActions; ++step) {
    auto run = [&](const std::function<void()>& action) { window_->Guarded(action); };
    const int shows_before = w.Image1.ShowCount();
    const int kind = pick(0, 16);
    switch (kind) {
      case 0:
      case 1:
        platform_.dialog_answers.push_back(answer());
        SONAVEL_UNPOISON(&state_->Samples[0][0], sizeof state_->Samples);  // the load writes them
        run([&] { w.ToolButton1.Click(); });
        break;
      case 2:
        run([&] { w.KanalRadioGroup.SetItemIndex(pick(0, 2)); });
        break;
      case 3:
        run([&] { w.GrafikRadio.SetItemIndex(pick(0, 2)); });
        break;
      case 4:
        run([&] { w.GenauRadioGroup.SetItemIndex(pick(0, 1)); });
        break;
      case 5:
        run([&] { w.PCheckbox.SetChecked(!w.PCheckbox.Checked()); });
        break;
      case 6:
        run([&] { w.CFARCheckBox.SetChecked(!w.CFARCheckBox.Checked()); });
        break;
      case 7:
        run([&] { w.LimTrackBar.SetPosition(pick(-5, 35)); });
        break;
      case 8:
        run([&] { w.CFARTrackBar.SetPosition(pick(0, 60)); });
        break;
      case 9:
        run([&] { w.TrackBar1.SetPosition(pick(5, 12)); });
        break;
      case 10:
        run([&] { w.SpinEdit1.SetValue(pick(-50, 150)); });
        break;
      case 11: {
        int width = pick(0, 9) == 0 ? pick(1, 260) : pick(200, 1600);
        int height = pick(0, 9) == 0 ? pick(1, 200) : pick(150, 1000);
        if (edition.HasMinimumSize) width = std::max(width, 846), height = std::max(height, 438);
        run([&] {
          w.Window.SetSize(width, height);
          window_->FormResize();
        });
        break;
      }
      case 12:
      case 13: {
        const MouseButton button =
            std::array{MouseButton::Left, MouseButton::Right, MouseButton::Middle}[pick(0, 2)];
        const int x = pick(-20, w.Image1.Width() + 20), y = pick(-20, w.Image1.Height() + 20);
        run([&] { window_->Image1MouseDown(button, x, y); });
        break;
      }
      case 14: {
        // A file that opened and a button that takes the click: the refresh must show its picture.
        const bool refreshable = w.ToolButton3.Enabled() && state_->FileValid;
        run([&] { w.ToolButton3.Click(); });
        if (refreshable) {
          EXPECT_GT(w.Image1.ShowCount(), shows_before) << "refresh at step " << step;
        }
        break;
      }
      case 15:
        clock.Advance(pick(0, 600));
        break;
      case 16: {
        ToolButton* others[] = {&w.ToolButton2, &w.ToolButton8, &w.ToolButton4};
        run([&] { others[pick(0, 2)]->Click(); });
        break;
      }
    }
    // A click on the picture shows the marker it draws without a refresh.
    const bool clicked_picture = kind == 12 || kind == 13;
    if (!clicked_picture && w.Image1.ShowCount() > shows_before) ++refreshes_seen;
    CheckInvariants(step);
    if (HasFatalFailure()) return;
    GuardSamples();
  }

  // Every error went to the error box, as one of the texts the program has for it.
  const std::set<std::string> known = {
      "Sonavel|" + edition.ReadBeyondEnd + ".",
      "Sonavel|" + edition.ZeroSampleRate + ".",
      "Sonavel|" + edition.UnsupportedFormat + ": " + edition.FormatTagWord + " 0x0002 (MS ADPCM).",
      "Sonavel|" + edition.NoSpeedAtZeroFrequencySum + ".",
      "Sonavel|" + edition.NoDrawingWidth + ".",
  };
  std::set<std::string> seen;
  for (const std::string& error : platform_.errors) {
    EXPECT_TRUE(known.count(error)) << error;
    seen.insert(error);
  }
  EXPECT_TRUE(seen.count("Sonavel|" + edition.ReadBeyondEnd + "."));
  EXPECT_GT(refreshes_seen, 100);
  std::printf("  %s: %d actions, %zu errors shown (%zu kinds), %d with a refresh\n",
              edition.Name.c_str(), kActions, platform_.errors.size(), seen.size(), refreshes_seen);
}

INSTANTIATE_TEST_SUITE_P(Editions, MonkeyTest, ::testing::Values(&kEnglishEdition, &kGermanEdition),
                         [](const auto& info) {
                           return info.param->DWordOverflowIsError ? "German" : "English";
                         });

}  // namespace
}  // namespace sonavel
