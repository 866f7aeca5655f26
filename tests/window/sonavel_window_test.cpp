/*
 * Drives a whole TSonavel window against a fake platform, a manually advanced clock and real WAV
 * files written to a temporary directory. A test hands over a path or queues a dialog answer,
 * calls Start, acts through controls or handlers, and then checks captions, status panels, the
 * shared AnalysisState and what the fake platform recorded. Button clicks run through Guarded, and
 * load or playback errors then show up in platform_.errors. Delayed refreshes need clock_ to be
 * advanced, so their timing is tested to the millisecond. Dialog answers and other platform
 * settings must be in place before the call that uses them.
 */
#include "app/window/sonavel_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

class WindowTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, bytes);
  }

  // Creates the window of an edition and runs its start-up.
  void Start(const Edition& edition, std::vector<std::string> arguments = {}) {
    // The window has to exist before the clock, because w() dereferences window_ to reach Timer1.
    // The clock in turn exists before FormCreate, so a timer started during start-up is already
    // under the test's control.
    window_ = std::make_unique<TSonavel>(*state_, platform_, edition, font_);
    clock_ = std::make_unique<test::ManualClock>(
        w().Timer1, [this](const std::function<void()>& tick) { window_->Guarded(tick); });
    // Start-up runs inside Guarded like a click, so a failed load is reported to the platform and
    // does not end the test with an exception.
    window_->Guarded([&] { window_->FormCreate(arguments); });
  }

  // Valid only after Start: window_ is null until then. The helpers below that read controls have
  // the same precondition.
  WindowControls& w() { return window_->Controls(); }
  const std::string& Panel(int i) { return w().StatusBar1.PanelText(i); }
  // Not the opposite of ButtonsDisabled: with one button on and the other off, both helpers return
  // false. Either expectation therefore pins down both buttons.
  bool ButtonsEnabled() { return w().ToolButton2.Enabled() && w().ToolButton3.Enabled(); }
  bool ButtonsDisabled() { return !w().ToolButton2.Enabled() && !w().ToolButton3.Enabled(); }
  // Whether a refresh has run since the speed label was given `sentinel`
  // (every refresh of a channel empties it).
  void MarkLabel() { w().Label1.SetCaption("sentinel"); }
  bool RefreshedSinceMark() { return w().Label1.Caption() != "sentinel"; }
  // Counts the pixels of the shown picture that are not white, so 0 means a blank image.
  int ColouredPixels() {
    int n = 0;
    for (uint32_t p : w().Image1.Picture()) n += p != kWhite ? 1 : 0;
    return n;
  }

  // Members are destroyed in reverse order: the clock goes before the window whose Timer1 it was
  // given, and the window before the state, platform and font it was built with. Keep this order
  // when adding members.
  test::TempDir dir_{"sonavel-window-test"};
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  test::FakePlatform platform_;
  BoxFont font_;
  std::unique_ptr<TSonavel> window_;
  std::unique_ptr<test::ManualClock> clock_;
};

TEST_F(WindowTest, TheEnglishProgramStartsWithThePathFromTheCommandLine) {
  const std::string path = Write("pass.wav", test::ToneWav(2, 44100, 16, 30000));
  // Only the first argument is used. The second names a file that was never written, and it must
  // cause neither an error nor a dialog.
  Start(kEnglishEdition, {path, "ignored.wav"});
  EXPECT_TRUE(platform_.dialogs.empty());
  EXPECT_EQ(w().Window.Caption(), "Sonavel  " + path);
  EXPECT_EQ(Panel(0), path);
  EXPECT_EQ(Panel(1), "44100 Hz Samplerate");
  EXPECT_EQ(Panel(4), "1024 Filter");
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_TRUE(state_->FileValid);
  EXPECT_EQ(state_->GraphicMode, 2);
  EXPECT_EQ(state_->FftLast, 1023);
  EXPECT_GT(ColouredPixels(), 100);  // the picture is drawn
  // 22.2 is the echo of 72°F: (72 - 32) * 5 / 9 = 22.22, shown with one decimal.
  EXPECT_EQ(w().DegreesC.Caption(), "= 22.2°C");
  EXPECT_EQ(w().FFTLabel.Caption(), "1024 FFT-Filter");
  EXPECT_TRUE(w().GroupBox2.Visible());
  EXPECT_FALSE(w().GroupBox1.Visible());
  EXPECT_TRUE(platform_.errors.empty());
  // Centred on the 1920 x 1080 screen.
  EXPECT_EQ(w().Window.Bounds(), (Rect{537, 321, 846, 438}));
}

TEST_F(WindowTest, TheGermanProgramIgnoresTheCommandLineAndAsksForAFile) {
  const std::string path = Write("pass.wav", test::ToneWav(2, 44100, 16, 30000));
  platform_.dialog_answers.push_back(path);
  // The argument names no existing file, so using it would show the load error in place of the
  // caption expected below.
  Start(kGermanEdition, {"/does/not/matter.wav"});
  EXPECT_EQ(platform_.dialogs, (std::vector<std::string>{"Sounddatei|*.wav|*.wav"}));
  EXPECT_EQ(w().Window.Caption(), "Sonavel  " + path);
  EXPECT_TRUE(w().ToolButton4.Enabled());
  EXPECT_EQ(w().DegreesC.Caption(), "0");  // the German window has no Celsius echo
  EXPECT_EQ(w().Label1.Caption(), "");     // emptied by the refresh of the load
  EXPECT_EQ(w().SpinEdit1.Value(), 15);
}

TEST_F(WindowTest, CancellingTheDialogAtStartLeavesAnEmptyWindowThatDrawsNothing) {
  // With no path and no queued answer, the fake dialog counts as cancelled.
  Start(kEnglishEdition);
  EXPECT_EQ(platform_.dialogs.size(), 1u);
  EXPECT_EQ(w().Window.Caption(), "Sonavel  ");
  EXPECT_EQ(Panel(0), "");
  EXPECT_TRUE(ButtonsDisabled());
  // A refresh would empty this label, so the untouched caption shows that none has run. The same
  // check is repeated after the settings change.
  EXPECT_EQ(w().Label1.Caption(), "Speed: ?");
  w().KanalRadioGroup.SetItemIndex(2);
  w().LimTrackBar.SetPosition(5);
  // Far beyond the 250 ms refresh delay, so a refresh waiting on the timer would have run by now.
  clock_->Advance(1000);
  EXPECT_EQ(ColouredPixels(), 0);
  EXPECT_EQ(w().Label1.Caption(), "Speed: ?");
}

TEST_F(WindowTest, CancellingTheDialogAfterALoadLoadsTheSameFileAgain) {
  const std::string path = Write("pass.wav", test::ToneWav(2, 44100, 16, 30000));
  Start(kEnglishEdition, {path});
  MarkLabel();
  window_->Guarded([&] { w().ToolButton1.Click(); });
  // The start took its path from the command line, so this one dialog is the click's.
  EXPECT_EQ(platform_.dialogs.size(), 1u);
  EXPECT_EQ(state_->FileName, path);
  EXPECT_TRUE(RefreshedSinceMark());
  EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(WindowTest, APathThatDoesNotExistDisablesTheButtonsAndClearsTheScreen) {
  Start(kEnglishEdition, {Write("pass.wav", test::ToneWav(2, 44100, 16, 30000))});
  // Makes the later check for 0 coloured pixels meaningful: there must be a picture to clear.
  ASSERT_GT(ColouredPixels(), 100);
  platform_.dialog_answers.push_back(dir_.PathOf("missing.wav"));
  window_->Guarded([&] { w().ToolButton1.Click(); });
  EXPECT_EQ(Panel(0), "!! file load ERROR !!");
  EXPECT_EQ(w().Window.Caption(), "Sonavel  " + dir_.PathOf("missing.wav"));
  EXPECT_TRUE(ButtonsDisabled());
  EXPECT_TRUE(platform_.errors.empty());  // no message box for it
  // Nothing of the recording before stays as if it were the missing file's.
  EXPECT_EQ(ColouredPixels(), 0);
  EXPECT_EQ(Panel(1), "");
  EXPECT_EQ(Panel(2), "");
  EXPECT_EQ(Panel(3), "");
  MarkLabel();
  // Calls the handler itself, not Click, so it runs although the button is disabled. It must still
  // draw nothing without a valid file.
  window_->Guarded([&] { window_->ToolButton3Click(); });
  w().GenauRadioGroup.SetItemIndex(1);
  clock_->Advance(1000);
  EXPECT_FALSE(RefreshedSinceMark());
  EXPECT_EQ(ColouredPixels(), 0);
}

TEST_F(WindowTest, AFileCutShortShowsTheReadErrorAndKeepsTheButtonsAsTheyWere) {
  auto bytes = test::ToneWav(2, 44100, 16, 30000);
  // The header survives and still announces 30000 samples, but only about half of the sample data
  // follows it.
  bytes.resize(bytes.size() / 2);
  Start(kEnglishEdition, {Write("cut.wav", bytes)});
  EXPECT_EQ(platform_.errors, (std::vector<std::string>{"Sonavel|Read beyond end of file."}));
  EXPECT_TRUE(state_->FileValid);
  EXPECT_TRUE(ButtonsDisabled());  // the load ended before it enabled them
  // This count can only come from the header, since the data left holds about 15000 samples per
  // channel.
  EXPECT_EQ(Panel(2), "30000 Samples");
}

TEST_F(WindowTest, AnotherFFTSizeRelabelsAtOnceAndRefreshesOnce250msLater) {
  Start(kEnglishEdition, {Write("pass.wav", test::ToneWav(2, 44100, 16, 30000))});
  // Lets anything still pending from the start run out, so that a refresh after the mark can only
  // come from the track bar.
  clock_->Advance(1000);
  MarkLabel();
  // The position is the exponent of the FFT size: 2^9 = 512, hence FftLast = 511 below.
  w().TrackBar1.SetPosition(9);
  EXPECT_EQ(w().FFTLabel.Caption(), "512 FFT-Filter");
  EXPECT_EQ(Panel(0), "512 Filter");
  EXPECT_EQ(Panel(4), "512 Filter");
  EXPECT_EQ(state_->FftLast, 511);
  EXPECT_EQ(state_->TableStride, 2);
  // 249 ms and then 1 ms more put the refresh at exactly 250 ms. The later 2000 ms show that the
  // timer does not fire again.
  clock_->Advance(249);
  EXPECT_FALSE(RefreshedSinceMark());
  clock_->Advance(1);
  EXPECT_TRUE(RefreshedSinceMark());
  MarkLabel();
  clock_->Advance(2000);
  EXPECT_FALSE(RefreshedSinceMark());
}

TEST_F(WindowTest, ABurstOfTrackBarMovesGivesOneRefresh250msAfterTheLast) {
  Start(kEnglishEdition, {Write("pass.wav", test::ToneWav(2, 44100, 16, 30000))});
  w().CFARCheckBox.SetChecked(false);
  clock_->Advance(1000);
  MarkLabel();
  // Ten moves 100 ms apart last 1000 ms, long enough for a timer that was not restarted to fire.
  // Each move must therefore begin the 250 ms wait anew.
  for (int position = 21; position <= 30; ++position) {
    w().LimTrackBar.SetPosition(position);
    clock_->Advance(100);
  }
  EXPECT_FALSE(RefreshedSinceMark());  // 100 ms after the last move
  // 100 ms have passed since the last move, so this makes 249 ms and the next step 250 ms.
  clock_->Advance(149);
  EXPECT_FALSE(RefreshedSinceMark());
  clock_->Advance(1);
  EXPECT_TRUE(RefreshedSinceMark());
  EXPECT_EQ(w().LimLabel.Caption(), "Limit : 30");
  MarkLabel();
  clock_->Advance(5000);
  EXPECT_FALSE(RefreshedSinceMark());
}

TEST_F(WindowTest, ChoosingAViewWithoutAFileChangesOnlyTheSelection) {
  Start(kEnglishEdition);
  w().GrafikRadio.SetItemIndex(0);
  // Without a file the click does not reach GraphicMode. The load below does not catch up on it
  // either, so the selection and the drawn view differ until the next choice.
  EXPECT_EQ(state_->GraphicMode, 2);
  platform_.dialog_answers.push_back(Write("pass.wav", test::ToneWav(2, 44100, 16, 30000)));
  window_->Guarded([&] { w().ToolButton1.Click(); });
  EXPECT_EQ(state_->GraphicMode, 2);  // drawn in 2D until the group is clicked again
  EXPECT_TRUE(w().Image1.ShowHint());
  w().GrafikRadio.SetItemIndex(2);
  EXPECT_EQ(state_->GraphicMode, 3);
  // Integer division: 28977 / 200 gives 144.
  EXPECT_EQ(state_->HopUnits, (30000 - 1023) / 200);
}

TEST_F(WindowTest, TheChannelGroupRefreshesAtOnce) {
  Start(kEnglishEdition, {Write("pass.wav", test::ToneWav(2, 44100, 16, 30000))});
  MarkLabel();
  w().KanalRadioGroup.SetItemIndex(1);
  // The clock is not advanced here, so the refresh must have run inside SetItemIndex and not
  // through the timer.
  EXPECT_TRUE(RefreshedSinceMark());
  EXPECT_EQ(state_->ChannelChoice, 1);
  EXPECT_EQ(state_->CurrentChannel, 1);
}

TEST_F(WindowTest, ResizingSetsTheDrawingGeometry) {
  Start(kEnglishEdition);
  w().Window.SetSize(1000, 600);
  window_->FormResize();
  // The margins are fixed: 1000 - 231 = 769 wide and 600 - 167 = 433 high. The baseline lies 21
  // above the image height, 433 - 21 = 412. The scales compare with the design size: 412 / 250 =
  // 1.648 and (769 - 10) / (615 - 10) = 759 / 605.
  EXPECT_EQ(w().Image1.Width(), 769);
  EXPECT_EQ(w().Image1.Height(), 433);
  EXPECT_EQ(window_->Bitmap().Width(), 769);
  EXPECT_EQ(state_->Baseline, 412);
  EXPECT_DOUBLE_EQ(state_->YScale, 1.648);
  EXPECT_DOUBLE_EQ(state_->XScale, 759.0 / 605.0);
  EXPECT_EQ(w().Gauge1.Left(), 658);
  EXPECT_EQ(w().lblInfo.Top(), 513);
  EXPECT_EQ(w().Window.MinWidth(), 846);

  w().Window.SetSize(846, 438);  // the design size
  window_->FormResize();
  EXPECT_EQ(w().Image1.Width(), 615);
  EXPECT_EQ(w().Image1.Height(), 271);
  EXPECT_EQ(state_->Baseline, 250);
  EXPECT_EQ(state_->XScale, 1.0);
  EXPECT_EQ(w().Gauge1.Left(), 504);
}

TEST_F(WindowTest, TheGermanWindowShrinksToAOnePixelImage) {
  Start(kGermanEdition);
  EXPECT_EQ(w().Window.MinWidth(), 0);
  w().Window.SetSize(200, 150);
  window_->FormResize();
  // 200 - 231 and 150 - 167 are both negative, so the image is held at one pixel each way. The
  // baseline is not limited: 1 - 21 = -20.
  EXPECT_EQ(w().Image1.Width(), 1);
  EXPECT_EQ(w().Image1.Height(), 1);
  EXPECT_EQ(state_->Baseline, -20);
}

TEST_F(WindowTest, AMonoFileAfterAStereoOneSelectsTheLeftChannel) {
  const std::string stereo = Write("stereo.wav", test::ToneWav(2, 44100, 16, 30000));
  const std::string mono = Write("mono.wav", test::ToneWav(1, 22050, 16, 20000));
  Start(kEnglishEdition, {stereo});
  // Starts from a choice other than 0, so that the reset by the mono file can be seen.
  w().KanalRadioGroup.SetItemIndex(2);
  EXPECT_EQ(state_->ChannelChoice, 2);
  platform_.dialog_answers.push_back(mono);
  window_->Guarded([&] { w().ToolButton1.Click(); });
  EXPECT_TRUE(platform_.errors.empty());
  EXPECT_EQ(w().KanalRadioGroup.ItemIndex(), 0);
  EXPECT_FALSE(w().KanalRadioGroup.Enabled());
  EXPECT_EQ(state_->ChannelChoice, 0);
  EXPECT_EQ(state_->SampleCount, 20000);
  EXPECT_EQ(state_->CurrentChannel, 0);
  EXPECT_EQ(Panel(1), "22050 Hz Samplerate");
}

TEST_F(WindowTest, PlaysPrintsShowsTheAboutTextAndQuits) {
  const std::string path = Write("pass.wav", test::ToneWav(2, 44100, 16, 30000));
  platform_.dialog_answers.push_back(path);
  Start(kGermanEdition);
  window_->Guarded([&] { w().ToolButton2.Click(); });
  // Compares addresses: playback is given the state's own recording, not a copy.
  EXPECT_EQ(platform_.played, (std::vector<const RecordingSamples*>{&state_->Recording}));
  EXPECT_EQ(platform_.played_frames, (std::vector<int64_t>{30000}));

  platform_.confirm_print = false;  // cancelling the print dialog prints nothing
  window_->Guarded([&] { w().ToolButton4.Click(); });
  EXPECT_EQ(platform_.prints, 0);
  platform_.confirm_print = true;
  window_->Guarded([&] { w().ToolButton4.Click(); });
  // Both clicks opened the dialog, but only the confirmed one printed.
  EXPECT_EQ(platform_.print_dialogs, 2);
  EXPECT_EQ(platform_.prints, 1);

  window_->Guarded([&] { w().ToolButton8.Click(); });
  ASSERT_EQ(platform_.abouts.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // this title line.
  EXPECT_EQ(platform_.abouts[0].rfind(
                "Sonavel|" + std::string(31, ' ') + "Sonavel" + std::string(9, ' ') + "\r", 0),
            0u);
  EXPECT_NE(platform_.abouts[0].find("Geschwindigkeitsmessung für Modellflugzeuge"),
            std::string::npos);

  platform_.playback_error = "Cannot open the sound device";
  window_->Guarded([&] { w().ToolButton2.Click(); });
  EXPECT_EQ(platform_.errors, (std::vector<std::string>{"Sonavel|Cannot open the sound device."}));

  window_->Guarded([&] { w().ToolButton5.Click(); });
  EXPECT_EQ(platform_.quits, 1);
}

TEST_F(WindowTest, ClicksInTheImageSetTheMarkersAndTheSpeed) {
  Start(kEnglishEdition, {Write("pass.wav", test::ToneWav(2, 44100, 16, 30000))});
  // No change handler is called by hand here: setting the value must itself update the Celsius
  // echo checked at the end.
  w().SpinEdit1.SetValue(68);
  window_->Guarded([&] { window_->Image1MouseDown(MouseButton::Left, 110, 100); });
  window_->Guarded([&] { window_->Image1MouseDown(MouseButton::Right, 90, 100); });
  EXPECT_EQ(w().Label1.Caption(), "Speed: 85.24 MPH (± 4.26 MPH)  / 137.18 KPH (± 6.86 KPH)");
  EXPECT_EQ(w().DegreesC.Caption(), "= 20.0°C");
}

TEST_F(WindowTest, AScreenOfOtherThan96PixelsPerInchScalesTheWindowBack) {
  // Must be set before Start, during which the window scales itself.
  platform_.pixels_per_inch = 120;
  Start(kEnglishEdition);
  EXPECT_EQ(w().Window.Width(), 677);  // 846 * 96 / 120
  EXPECT_EQ(w().KanalRadioGroup.Bounds(), (Rect{13, 25, 71, 71}));
  // 615 * 96 / 120 = 492.
  EXPECT_EQ(w().Image1.Width(), 492);
  EXPECT_EQ(window_->Bitmap().Width(), 492);  // the bitmap follows the scaled image
}

TEST(ErrorBoxTextTest, EndsTheMessageWithOneFullStop) {
  // A missing full stop is added and one already there is not doubled.
  EXPECT_EQ(ErrorBoxText("Read beyond end of file"), "Read beyond end of file.");
  EXPECT_EQ(ErrorBoxText("Done."), "Done.");
}

}  // namespace
}  // namespace sonavel
