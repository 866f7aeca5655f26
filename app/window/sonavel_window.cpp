/*
 * Connects the main window's controls to their handlers, sets the start-up state and turns input
 * into redraws of the picture. The constructor lays out and wires the controls; FormCreate comes
 * after it, sets the defaults and opens the first recording. Handlers that affect the picture
 * either call ToolButton3Click at once or call trigger, whose timer leads to the same method
 * later. That method refreshes from the shared analysis state and the controls, then adds the
 * measured curves and updates the axes.
 */
#include "app/window/sonavel_window.h"

#include <algorithm>
#include <cmath>

#include "analysis/fft.h"
#include "analysis/refresh.h"
#include "app/window/picture_scales.h"
#include "app/window/window_layout.h"
#include "controls/number_format.h"
#include "measure/pass_temperature.h"
#include "wav/recording_part.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

constexpr const char* kAppTitle = "Sonavel";
constexpr const char* kCaptionPrefix = "Sonavel  ";
constexpr int kRefreshDelayMs = 250;

}  // namespace

TSonavel::TSonavel(AnalysisState& state, Platform& platform, const Edition& edition,
                   const GlyphSet& label_font)
    : s_(state),
      platform_(platform),
      edition_(edition),
      bitmap_(label_font),
      display_(state, w_, bitmap_, platform, edition),
      glyphs_(label_font),
      intensity_bitmap_(label_font),
      listen_picture_(label_font),
      listen_bitmap_(label_font) {
  // The layout is applied before the handlers are connected, so setting up the controls cannot
  // call them.
  ApplyLayout(w_, edition);
  w_.ToolButton1.OnClick = [this] { ToolButton1Click(); };
  w_.ToolButton2.OnClick = [this] { ToolButton2Click(); };
  w_.ToolButton3.OnClick = [this] { ToolButton3Click(); };
  w_.ToolButton4.OnClick = [this] { ToolButton4Click(); };
  w_.ToolButton5.OnClick = [this] { ToolButton5Click(); };
  w_.ToolButton8.OnClick = [this] { ToolButton8Click(); };
  w_.KanalRadioGroup.OnClick = [this] { KanalRadioGroupClick(); };
  w_.GenauRadioGroup.OnClick = [this] { GenauRadioGroupClick(); };
  w_.GrafikRadio.OnClick = [this] { GrafikRadioClick(); };
  w_.PCheckbox.OnClick = [this] { PCheckboxClick(); };
  w_.CFARCheckBox.OnClick = [this] { CFARCheckBoxClick(); };
  w_.LimTrackBar.OnChange = [this] { LimTrackBarChange(); };
  w_.CFARTrackBar.OnChange = [this] { CFARTrackBarChange(); };
  w_.TrackBar1.OnChange = [this] { TrackBar1Change(); };
  // The flag is set here and not in SpinEdit1Change, because FormCreate calls that method directly
  // and the start-up temperature must still count as assumed.
  w_.SpinEdit1.OnChange = [this] {
    temperature_given_ = true;
    w_.lblTemperatureNote.SetCaption("");
    SpinEdit1Change();
  };
  w_.SpinEdit1.OnTyped = [this](int value) { SpinEdit1Typed(value); };
  w_.FrequencyAxis.OnDoubleClick = [this] { ResetZoom(); };
  w_.Timer1.OnTimer = [this] { Timer1Timer(); };
  w_.Overview.OnMove = [this](int64_t centre, bool settled) { OverviewMove(centre, settled); };
  w_.MeasureButton.OnClick = [this] { MeasureButtonClick(); };
  w_.SaveResultsButton.OnClick = [this] { SaveResults(); };
  w_.MeasureTimer.OnTimer = [this] { MeasureTimerTimer(); };
  w_.lblMeasured.OnDoubleClick = [this] { lblMeasuredDoubleClick(); };
  w_.IntensityButton.OnClick = [this] { IntensityButtonClick(); };
  w_.IntensityTimer.OnTimer = [this] { IntensityTimerTimer(); };
  w_.IntensityImage.SetHint(edition.Intensity.Hint);
  w_.ListenButton.OnClick = [this] { ListenButtonClick(); };
  w_.ListenTimer.OnTimer = [this] { ListenTimerTimer(); };
  // Kept before any zoom changes them, as the geometry of the whole span.
  base_origin_ = s_.XOrigin;
  base_scale_ = s_.XScale;
  measurer_ = [](const RecordingSamples& recording, const MeasureSettings& settings,
                 const MeasureProgress& progress) {
    return MeasureFlyBys(recording, settings, progress);
  };
  // The result line keeps its distance below the picture when the window resizes.
  const ControlLayout* result = LayoutOf(edition, "lblMeasured");
  const ControlLayout* picture = LayoutOf(edition, "Image1");
  // With the picture's top at 50, its height 400 and the result line at 460, the gap is 10. It
  // stays 0 when the edition lacks either layout.
  if (result != nullptr && picture != nullptr)
    measured_gap_ = result->bounds.top - (picture->bounds.top + picture->bounds.height);
  ShowResults();
}

// A running measurement reads the recording: it ends before the state can go.
TSonavel::~TSonavel() {
  listen_.reset();  // its recording closed complete
  // Resetting in the destructor's body ends both runs while the other members still exist. Left to
  // member destruction, those declared after run_ would already be gone.
  run_.reset();
  intensity_run_.reset();
}

void TSonavel::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // Only exceptions derived from std::exception end here; others pass on to the caller.
    platform_.ShowError(kAppTitle, ErrorBoxText(e.what()));
  }
}

bool TSonavel::IsDefaultDpi() { return platform_.PixelsPerInch() == 96; }

void TSonavel::FormCreate(const std::vector<std::string>& arguments) {
  if (!IsDefaultDpi()) ScaleBy(96.0 / platform_.PixelsPerInch());

  const ScreenSize screen = platform_.Screen();
  const Rect outer = w_.Window.Bounds();
  // Centres the window: 800 pixels on a 1920 pixel screen start at 560. A window wider or taller
  // than the screen gets a negative position.
  w_.Window.SetBounds({(screen.width - outer.width) / 2, (screen.height - outer.height) / 2,
                       outer.width, outer.height});

  bitmap_.SetSize(w_.Image1.Width(), w_.Image1.Height());
  w_.Image1.Show(bitmap_);
  w_.Gauge1.SetVisible(false);

  s_.GraphicMode = 2;
  // Modes count from 1 and radio items from 0, so mode 2 selects item 1.
  w_.GrafikRadio.SetItemIndex(s_.GraphicMode - 1);
  s_.AutoHop = true;
  s_.DetectorOn = true;
  s_.FileValid = false;
  s_.FftExponent = 10;
  w_.TrackBar1.SetPosition(s_.FftExponent);
  // Clearing first makes the next call a real change, whatever state the box was in.
  w_.CFARCheckBox.SetChecked(false);
  w_.CFARCheckBox.SetChecked(true);
  FFTinit(s_);
  if (edition_.ShowsDegreesC) SpinEdit1Change();

  // Only the first argument is opened. Without one, or in an edition that ignores the command
  // line, start-up goes through the open dialog.
  if (edition_.ReadsCommandLine && !arguments.empty()) {
    s_.FileName = arguments.front();
    InitWAVFile();
  } else {
    ToolButton1Click();
  }
}

void TSonavel::ShowFileName() {
  w_.Window.SetCaption(kCaptionPrefix + s_.FileName);
  w_.StatusBar1.SetPanelText(0, s_.FileName);
  w_.StatusBar1.Repaint();
}

void TSonavel::ToolButton1Click() {
  // Cancelling the dialog leaves FileName as it was, and OpenChosenFile runs either way.
  if (auto path = platform_.OpenFileDialog("Sounddatei", "*.wav", "*.wav")) s_.FileName = *path;
  OpenChosenFile();
}

// Restarting the timer begins the wait afresh, so a slider dragged quickly through ten positions
// leads to one refresh, not ten.
void TSonavel::trigger() {
  w_.Timer1.SetRunning(false);
  w_.Timer1.SetRunning(true);
  w_.Timer1.SetInterval(kRefreshDelayMs);
}

void TSonavel::Timer1Timer() {
  if (loading_) return;  // still running: it ticks again after the load
  // Stopped before the refresh and not after it, so that a trigger arriving meanwhile keeps its
  // own tick.
  w_.Timer1.SetRunning(false);
  ToolButton3Click();
}

void TSonavel::ToolButton2Click() {
  if (s_.FileValid) platform_.PlaySound(s_.Recording);
}

void TSonavel::ToolButton3Click() {
  RefreshWindow(s_, w_, display_);
  curves_drawn_ = false;  // the refresh has drawn the picture anew
  // The result and the snapped lines belong to the recording, not to the
  // picture: only the markers go, as they always have.
  DrawCurvesOver();
  UpdateAxes();
}

// Prints only when the user confirms the dialog; cancelling prints nothing.
void TSonavel::ToolButton4Click() {
  if (platform_.PrintDialog()) platform_.PrintWindow();
}

void TSonavel::ToolButton5Click() { platform_.Quit(); }

void TSonavel::ToolButton8Click() { platform_.ShowAbout(kAppTitle, edition_.AboutText); }

void TSonavel::KanalRadioGroupClick() {
  s_.ChannelChoice = w_.KanalRadioGroup.ItemIndex();
  ToolButton3Click();
}

// Nothing is copied to the state here, since RefreshWindow receives the controls themselves.
void TSonavel::GenauRadioGroupClick() { ToolButton3Click(); }

void TSonavel::GrafikRadioClick() {
  // Without a valid recording the mode and hop stay unchanged. The mode is set before Optimum,
  // which receives the whole state.
  if (s_.FileValid) {
    s_.GraphicMode = w_.GrafikRadio.ItemIndex() + 1;
    s_.HopUnits = Optimum(s_);
  }
  if (s_.GraphicMode != 2) {  // only the 2D scale zooms
    zoom_ = 1;
    zoom_first_ = 0;
    // Must come before the refresh below, which draws with this geometry.
    ApplyZoomGeometry();
  }
  ToolButton3Click();
}

void TSonavel::PCheckboxClick() { trigger(); }

void TSonavel::CFARCheckBoxClick() {
  // The two groups share one switch, so exactly one of them is made visible.
  w_.GroupBox1.SetVisible(!w_.CFARCheckBox.Checked());
  w_.GroupBox2.SetVisible(w_.CFARCheckBox.Checked());
  trigger();
}

void TSonavel::LimTrackBarChange() { trigger(); }

void TSonavel::CFARTrackBarChange() { trigger(); }

void TSonavel::TrackBar1Change() {
  const int32_t old_count = s_.FilterCount;
  s_.FilterCount = ZWEIpower(w_.TrackBar1.Position());
  w_.FFTLabel.SetCaption(std::to_string(s_.FilterCount) + " FFT-Filter");
  w_.StatusBar1.SetPanelText(0, std::to_string(s_.FilterCount) + " Filter");
  // An unchanged count updates the captions only and asks for no refresh.
  if (s_.FilterCount == old_count) return;
  s_.FftExponent = w_.TrackBar1.Position();
  const int32_t n = ZWEIpower(s_.FftExponent);
  // For n = 512 the stride is 2 and the last index 511. An n above 1024 would give a stride of 0.
  s_.TableStride = 1024 / n;
  s_.FftLast = n - 1;
  w_.StatusBar1.SetPanelText(4, std::to_string(n) + " Filter");
  trigger();
}

void TSonavel::SpinEdit1Change() {
  // The same tones in other air: the result moves with the speed of sound.
  if (measured_ && temperature_given_ && !Measuring()) {
    // Reached only while no measurement runs, because measured_with_ otherwise holds the settings
    // of that run. AtTemperature derives the new result from the stored one, so the recording is
    // not measured again.
    measured_with_.temperature_c = FieldCelsius(w_.SpinEdit1.Value(), edition_);
    measured_with_.temperature_assumed = false;
    measured_ = AtTemperature(*measured_, measured_with_);
    ShowMeasurement();
  }
  ShowSnappedSpeed();
  display_.Meter().SpinEdit1Change();
}

void TSonavel::SpinEdit1Typed(int value) {
  if (!w_.SpinEdit1.Enabled()) return;
  // Both limits are themselves accepted. A refused value returns before SetValue, so the field and
  // the result stay as they were.
  if (value < w_.SpinEdit1.Min() || value > w_.SpinEdit1.Max()) {
    std::string note = edition_.Panel.TemperatureRefused;
    ReplaceAll(note, "{value}", std::to_string(value));
    w_.lblTemperatureNote.SetCaption(note);
    return;
  }
  w_.lblTemperatureNote.SetCaption("");
  w_.SpinEdit1.SetValue(value);
}

}  // namespace sonavel
