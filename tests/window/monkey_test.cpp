// Thousands of random user actions on the window, from a fixed seed: loads and
// drops of good, cut and missing files, every control at any value, resizes
// down to tiny German windows, clicks anywhere, zooms and pans, refreshes and
// timer ticks, measurements that end, fail or are cancelled while the monkey
// goes on, and saved results and pictures. After each action the analysis
// state must hold together, every error must have gone to the error box and
// every saved file must read back. Under AddressSanitizer the samples beyond
// the stored ones are poisoned, so a frame that reads them stops the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/window/sonavel_window.h"
#include "controls/number_format.h"
#include "physics/sound_physics.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "support/png_reader.h"
#include "support/program_run.h"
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

// A line of a results file: its fields (CSV), and whether every quote and
// bracket it opens it closes.
struct LineShape {
  int fields = 1;
  bool closed = false;
};

LineShape ShapeOf(const std::string& line, bool json) {
  LineShape shape;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < line.size() && depth >= 0; ++i) {
    const char c = line[i];
    if (json && quoted && c == '\\')
      ++i;  // an escaped character
    else if (c == '"')
      quoted = !quoted;
    else if (!quoted && c == ',')
      ++shape.fields;
    else if (json && !quoted && (c == '{' || c == '['))
      ++depth;
    else if (json && !quoted && (c == '}' || c == ']'))
      --depth;
  }
  shape.closed = !quoted && depth == 0;
  return shape;
}

constexpr char kMeasureError[] = "The stand-in measurement failed";

// A pass of 150 km/h at 20 m in the middle of the recording, its tone a tenth
// of the sample rate, as a measurement in that air finds it.
FlyByPass PassIn(const RecordingSamples& recording, const MeasureSettings& settings) {
  const double seconds = static_cast<double>(recording.Frames()) / recording.SampleRate();
  FlyByPass pass;
  pass.speed_ms = {150 / 3.6, 145 / 3.6, 155 / 3.6};
  pass.speed_but_temperature_ms = pass.speed_ms;
  pass.distance_m = {20, 18, 22};
  pass.time_s = {seconds / 2, seconds / 2 - 0.01, seconds / 2 + 0.01};
  pass.f0_hz = {recording.SampleRate() / 10.0, recording.SampleRate() / 10.0 - 1,
                recording.SampleRate() / 10.0 + 1};
  pass.temperature_c = settings.temperature_c;
  pass.temperature_assumed = settings.temperature_assumed;
  pass.sound_speed_ms = SoundSpeedMs(settings.temperature_c);
  pass.harmonics = {1, 2};
  for (double t = 0.1 * seconds; t < 0.9 * seconds; t += 0.1 * seconds)
    pass.points.push_back({t, 0, 1, true});
  return pass;
}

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

  // Stands in for the measurement: runs until the monkey lets it end or it is
  // cancelled, then finds a pass, refuses or fails in turn, so that what a run
  // gives never hangs on the threads' timing.
  Measurement Measure(const RecordingSamples& recording, const MeasureSettings& settings,
                      const MeasureProgress& progress) {
    while (!let_end_) {
      if (!progress(0.5)) return Measurement{.refusal = Refusal::Cancelled};
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int run = ++runs_;  // one run at a time, so they count in the monkey's order
    if (recording.Frames() == 0 || recording.SampleRate() <= 0 || run % 3 == 0)
      return Measurement{.refusal = Refusal::NoFlyBy};
    if (run % 3 == 1) throw SonavelError(kMeasureError);
    return Measurement{.passes = {PassIn(recording, settings)}};
  }

  // Lets a running measurement end, or cancels it, and waits until the window
  // has taken its result, however long that takes: a hang is ctest's to catch.
  void EndMeasurement(bool cancel) {
    if (!window_->Measuring()) return;
    if (cancel)
      window_->Guarded([&] { window_->EscapePressed(); });
    else
      let_end_ = true;
    while (window_->Measuring()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      measure_clock_->Advance(50);
    }
    let_end_ = false;
  }

  // A saved results file holds the header and a row of the same fields for
  // every pass of the session (CSV), or one object for each (JSON lines).
  void CheckSavedResults(const std::string& path, int step) {
    size_t passes = 0;
    for (const FileMeasurement& result : window_->SessionResults()) passes += result.passes.size();
    std::vector<std::string> lines;
    std::istringstream text(test::ReadBytes(path));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    const bool json = path.ends_with(".json");
    ASSERT_EQ(lines.size(), passes + (json ? 0 : 1)) << "step " << step;
    const LineShape header = ShapeOf(lines.front(), json);
    for (const std::string& line : lines) {
      const LineShape shape = ShapeOf(line, json);
      EXPECT_TRUE(shape.closed) << "step " << step << ": " << line;
      if (json)
        EXPECT_TRUE(line.starts_with("{") && line.ends_with("}"))
            << "step " << step << ": " << line;
      else
        EXPECT_EQ(shape.fields, header.fields) << "step " << step << ": " << line;
    }
  }

  // A saved picture reads back as a PNG: the picture as it shows, pixel for
  // pixel, or annotated, with the picture inside its margins.
  void CheckSavedPicture(const std::string& path, int step) {
    const std::optional<test::PngImage> png = test::ReadPngFile(path);
    ASSERT_TRUE(png) << "step " << step;
    const WindowControls& w = window_->Controls();
    const Image& shown = window_->IntensityShown() ? w.IntensityImage : w.Image1;
    if (w.AnnotateCheckBox.Checked()) {
      EXPECT_GE(png->width, shown.PictureWidth()) << "step " << step;
      EXPECT_GE(png->height, shown.PictureHeight()) << "step " << step;
    } else {
      EXPECT_EQ(png->width, shown.PictureWidth()) << "step " << step;
      EXPECT_TRUE(png->pixels == shown.Picture()) << "step " << step;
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
  std::unique_ptr<test::ManualClock> measure_clock_;
  std::atomic<bool> let_end_{false};
  std::atomic<int> runs_{0};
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
  measure_clock_ = std::make_unique<test::ManualClock>(
      w.MeasureTimer, [this](const std::function<void()>& tick) { window_->Guarded(tick); });
  window_->SetMeasurer(
      [this](const RecordingSamples& recording, const MeasureSettings& settings,
             const MeasureProgress& progress) { return Measure(recording, settings, progress); });
  window_->Guarded([&] { window_->FormCreate({files_[pick(0, 9)]}); });
  GuardSamples();
  // Where saves go: a file of the test's folder, one that cannot be written, or cancelled.
  auto save_answer = [&](const std::string& name) -> std::optional<std::string> {
    switch (pick(0, 5)) {
      case 0:
        return std::nullopt;
      case 1:
        return dir_.PathOf("no-such-folder/" + name);
      default:
        return dir_.PathOf(name);
    }
  };
  int measurements = 0, results_saved = 0, pictures_saved = 0;

  const int kActions = 2500;
  // Actions during which a refresh ran, whatever started it (a load, a
  // control, the timer, the button), seen by the picture it showed.
  int refreshes_seen = 0;
  for (int step = 0; step < kActions; ++step) {
    auto run = [&](const std::function<void()>& action) { window_->Guarded(action); };
    const int shows_before = w.Image1.ShowCount();
    const int kind = pick(0, 24);
    // While a measurement runs, the window takes no input but its cancel: the
    // user reaches only what is enabled.
    const bool measuring = window_->Measuring();
    auto reachable = [&](const Control& control) { return !measuring || control.Enabled(); };
    switch (kind) {
      case 0:
      case 1:
        platform_.dialog_answers.push_back(answer());
        SONAVEL_UNPOISON(&state_->Samples[0][0], sizeof state_->Samples);  // the load writes them
        run([&] { w.ToolButton1.Click(); });
        break;
      case 2:
        if (reachable(w.KanalRadioGroup)) run([&] { w.KanalRadioGroup.SetItemIndex(pick(0, 2)); });
        break;
      case 3:
        if (reachable(w.GrafikRadio)) run([&] { w.GrafikRadio.SetItemIndex(pick(0, 2)); });
        break;
      case 4:
        if (reachable(w.GenauRadioGroup)) run([&] { w.GenauRadioGroup.SetItemIndex(pick(0, 1)); });
        break;
      case 5:
        if (reachable(w.PCheckbox)) run([&] { w.PCheckbox.SetChecked(!w.PCheckbox.Checked()); });
        break;
      case 6:
        if (reachable(w.CFARCheckBox))
          run([&] { w.CFARCheckBox.SetChecked(!w.CFARCheckBox.Checked()); });
        break;
      case 7:
        if (reachable(w.LimTrackBar)) run([&] { w.LimTrackBar.SetPosition(pick(-5, 35)); });
        break;
      case 8:
        if (reachable(w.CFARTrackBar)) run([&] { w.CFARTrackBar.SetPosition(pick(0, 60)); });
        break;
      case 9:
        if (reachable(w.TrackBar1)) run([&] { w.TrackBar1.SetPosition(pick(5, 12)); });
        break;
      case 10:
        if (reachable(w.SpinEdit1)) run([&] { w.SpinEdit1.SetValue(pick(-50, 150)); });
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
        if (reachable(w.Image1)) run([&] { window_->Image1MouseDown(button, x, y); });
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
        measure_clock_->Advance(pick(0, 200));
        break;
      case 16: {
        ToolButton* others[] = {&w.ToolButton2, &w.ToolButton8, &w.ToolButton4};
        run([&] { others[pick(0, 2)]->Click(); });
        break;
      }
      case 17: {
        // The whole recording, or the line under a Ctrl+click; the button
        // cancels a measurement that runs.
        const int x = pick(0, w.Image1.Width()), y = pick(0, w.Image1.Height());
        if (pick(0, 1) == 0)
          run([&] { w.MeasureButton.Click(); });
        else if (reachable(w.Image1))
          run([&] { window_->Image1MeasureLine(x, y); });
        if (measuring)
          EndMeasurement(true);
        else
          measurements += window_->Measuring() ? 1 : 0;
        break;
      }
      case 18:
        EndMeasurement(pick(0, 3) == 0);
        break;
      case 19: {
        const bool was_measuring = measuring;
        run([&] { window_->EscapePressed(); });
        if (was_measuring) EndMeasurement(true);
        break;
      }
      case 20: {
        const int x = pick(-20, w.Image1.Width() + 20), notches = pick(-5, 5);
        if (reachable(w.Image1)) run([&] { window_->Image1Wheel(x, notches); });
        break;
      }
      case 21: {
        const int from = pick(-20, w.Image1.Width() + 20), to = pick(-400, w.Image1.Width() + 400);
        if (pick(0, 4) == 0)
          run([&] { window_->ResetZoom(); });
        else if (reachable(w.Image1))
          run([&] { window_->Image1Pan(from, to); });
        break;
      }
      case 22: {
        const std::string& file = files_[pick(0, static_cast<int>(files_.size()) - 1)];
        SONAVEL_UNPOISON(&state_->Samples[0][0], sizeof state_->Samples);  // the load writes them
        run([&] { window_->FileDropped(file); });
        break;
      }
      case 23: {
        const std::optional<std::string> path =
            save_answer(pick(0, 1) == 0 ? "results.csv" : "results.json");
        if (path) fs::remove(*path);
        platform_.save_answers.push_back(path);
        run([&] { w.SaveResultsButton.Click(); });
        platform_.save_answers.clear();  // not taken: nothing to save yet
        if (path && fs::exists(*path)) {
          ++results_saved;
          CheckSavedResults(*path, step);
        }
        break;
      }
      case 24: {
        if (pick(0, 2) == 0)
          run([&] { w.AnnotateCheckBox.SetChecked(!w.AnnotateCheckBox.Checked()); });
        const std::optional<std::string> path = save_answer("picture.png");
        if (path) fs::remove(*path);
        platform_.save_answers.push_back(path);
        run([&] { window_->SavePicture(); });
        platform_.save_answers.clear();
        if (path && fs::exists(*path)) {
          ++pictures_saved;
          CheckSavedPicture(*path, step);
        }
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
  EndMeasurement(false);

  // Every error went to the error box, as one of the texts the program has for it.
  std::set<std::string> known = {
      "Sonavel|" + edition.ReadBeyondEnd + ".",
      "Sonavel|" + edition.ZeroSampleRate + ".",
      "Sonavel|" + edition.UnsupportedFormat + ": " + edition.FormatTagWord + " 0x0002 (MS ADPCM).",
      "Sonavel|" + edition.NoSpeedAtZeroFrequencySum + ".",
      "Sonavel|" + edition.NoDrawingWidth + ".",
      "Sonavel|" + std::string(kMeasureError) + ".",
  };
  std::string results_unwritable = edition.Results.CannotWriteResults;
  ReplaceAll(results_unwritable, "{path}", dir_.PathOf("no-such-folder/results.csv"));
  known.insert("Sonavel|" + results_unwritable + ".");
  ReplaceAll(results_unwritable, ".csv", ".json");
  known.insert("Sonavel|" + results_unwritable + ".");
  std::string picture_unwritable = edition.Desktop.CannotWritePicture;
  ReplaceAll(picture_unwritable, "{path}", dir_.PathOf("no-such-folder/picture.png"));
  known.insert("Sonavel|" + picture_unwritable + ".");
  std::set<std::string> seen;
  for (const std::string& error : platform_.errors) {
    EXPECT_TRUE(known.count(error)) << error;
    seen.insert(error);
  }
  EXPECT_TRUE(seen.count("Sonavel|" + edition.ReadBeyondEnd + "."));
  EXPECT_GT(refreshes_seen, 100);
  // The new actions did their work, not only their clicks.
  EXPECT_GT(measurements, 20);
  EXPECT_GT(results_saved, 5);
  EXPECT_GT(pictures_saved, 20);
  std::printf(
      "  %s: %d actions, %zu errors shown (%zu kinds), %d with a refresh, %d measurements, %d "
      "results and %d pictures saved\n",
      edition.Name.c_str(), kActions, platform_.errors.size(), seen.size(), refreshes_seen,
      measurements, results_saved, pictures_saved);
}

INSTANTIATE_TEST_SUITE_P(Editions, MonkeyTest, ::testing::Values(&kEnglishEdition, &kGermanEdition),
                         [](const auto& info) {
                           return info.param->DWordOverflowIsError ? "German" : "English";
                         });

}  // namespace
}  // namespace sonavel
