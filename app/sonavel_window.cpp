/*
 * Connects the window's controls to the analysis state and turns their events into loads,
 * refreshes, playback and measurements. A chosen or dropped recording goes through InitWAVFile,
 * which clears what belonged to the one before, loads and draws; a changed analysis setting leads
 * to ToolButton3Click, at once or through trigger and its timer. For a measurement
 * StartMeasurement holds the input and creates run_, MeasureTimerTimer polls it and
 * FinishMeasurement takes the result. The fitted curves are painted into the picture's own bitmap,
 * so a refresh wipes them and curves_drawn_ keeps track of that. While loading_ or Measuring()
 * holds, dropped files and moves of the overview strip are turned away.
 */
#include "app/sonavel_window.h"

#include <algorithm>
#include <cmath>

#include "analysis/fft.h"
#include "analysis/refresh.h"
#include "app/measure_curves.h"
#include "app/measure_text.h"
#include "app/picture_scales.h"
#include "app/window_layout.h"
#include "app/window_load.h"
#include "wav/open_recording.h"
#include "wav/recording_part.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

constexpr const char* kAppTitle = "Sonavel";
constexpr const char* kCaptionPrefix = "Sonavel  ";
constexpr const char* kLoadError = "!! file load ERROR !!";
constexpr int kRefreshDelayMs = 250;

}  // namespace

TSonavel::TSonavel(AnalysisState& state, Platform& platform, const Edition& edition,
                   const GlyphSet& label_font)
    : s_(state),
      platform_(platform),
      edition_(edition),
      bitmap_(label_font),
      display_(state, w_, bitmap_, platform, edition) {
  // The layout is applied before this constructor binds a handler, so the values it gives the
  // controls cannot start one of them.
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
  // Only a change arriving through the control marks the temperature as given; FormCreate calls
  // SpinEdit1Change directly, and the start value goes on counting as assumed.
  w_.SpinEdit1.OnChange = [this] {
    temperature_given_ = true;
    SpinEdit1Change();
  };
  w_.Timer1.OnTimer = [this] { Timer1Timer(); };
  w_.Overview.OnMove = [this](int64_t centre, bool settled) { OverviewMove(centre, settled); };
  w_.MeasureButton.OnClick = [this] { MeasureButtonClick(); };
  w_.MeasureTimer.OnTimer = [this] { MeasureTimerTimer(); };
  w_.lblMeasured.OnDoubleClick = [this] { lblMeasuredDoubleClick(); };
  // The geometry of the whole span without zoom. FormResize starts from it again, so repeated
  // resizing or zooming does not add up.
  base_origin_ = s_.XOrigin;
  base_scale_ = s_.XScale;
  // The measurement is held as a function object and handed to each MeasureRun by
  // StartMeasurement.
  measurer_ = [](const RecordingSamples& recording, const MeasureSettings& settings,
                 const MeasureProgress& progress) {
    return MeasureFlyBys(recording, settings, progress);
  };
  // The result line keeps its distance below the picture when the window resizes.
  const ControlLayout* result = LayoutOf(edition, "lblMeasured");
  const ControlLayout* picture = LayoutOf(edition, "Image1");
  if (result != nullptr && picture != nullptr)
    measured_gap_ = result->bounds.top - (picture->bounds.top + picture->bounds.height);
}

// A running measurement reads the recording: it ends before the state can go.
TSonavel::~TSonavel() { run_.reset(); }

// Catches what derives from std::exception; anything else thrown passes on to the caller.
void TSonavel::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    platform_.ShowError(kAppTitle, ErrorBoxText(e.what()));
  }
}

bool TSonavel::IsDefaultDpi() { return platform_.PixelsPerInch() == 96; }

// The toolkit's proportional scaling of the window and all its controls.
void TSonavel::ScaleBy(double factor) {
  // Each value is rounded by itself to the nearest pixel: 13 at a factor of 0.8 gives 10.4 and
  // becomes 10.
  auto scaled = [factor](int v) { return static_cast<int>(std::lround(v * factor)); };
  for (const NamedControl& named : w_.All()) {
    const Rect b = named.control->Bounds();
    named.control->SetBounds({scaled(b.left), scaled(b.top), scaled(b.width), scaled(b.height)});
  }
}

void TSonavel::FormCreate(const std::vector<std::string>& arguments) {
  // The factor is the inverse of the screen's density: at 120 pixels per inch it is 0.8. The
  // scaling comes first because the centring and the bitmap size below read the scaled bounds.
  if (!IsDefaultDpi()) ScaleBy(96.0 / platform_.PixelsPerInch());

  const ScreenSize screen = platform_.Screen();
  const Rect outer = w_.Window.Bounds();
  // Half of the free room goes on either side: a window 800 wide on a screen 1920 wide starts at
  // 560.
  w_.Window.SetBounds({(screen.width - outer.width) / 2, (screen.height - outer.height) / 2,
                       outer.width, outer.height});

  bitmap_.SetSize(w_.Image1.Width(), w_.Image1.Height());
  w_.Image1.Show(bitmap_);
  w_.Gauge1.SetVisible(false);

  s_.GraphicMode = 2;
  // The modes count from 1 and the radio items from 0; GrafikRadioClick converts the other way.
  w_.GrafikRadio.SetItemIndex(s_.GraphicMode - 1);
  s_.AutoHop = true;
  s_.DetectorOn = true;
  s_.FileValid = false;
  s_.FftExponent = 10;
  w_.TrackBar1.SetPosition(s_.FftExponent);
  // Unchecking first makes the next call a change from false to true, whatever state the layout
  // left.
  w_.CFARCheckBox.SetChecked(false);
  w_.CFARCheckBox.SetChecked(true);
  FFTinit(s_);
  if (edition_.ShowsDegreesC) SpinEdit1Change();

  // A file from the command line skips the dialog. Without one, start-up asks for a recording as
  // the open button does.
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
  // Repainted here because a load can follow within the same handler.
  w_.StatusBar1.Repaint();
}

void TSonavel::ToolButton1Click() {
  // A cancelled dialog leaves the name as it was, so OpenChosenFile loads the same recording
  // again. If there is no name yet, it loads nothing.
  if (auto path = platform_.OpenFileDialog("Sounddatei", "*.wav", "*.wav")) s_.FileName = *path;
  OpenChosenFile();
}

void TSonavel::FileDropped(const std::string& path) {
  // A load or a measurement is working with the present recording, so a new name must not reach
  // the state before it ends.
  if (loading_ || Measuring() || path.empty()) return;
  s_.FileName = path;
  OpenChosenFile();
}

void TSonavel::OpenChosenFile() {
  ShowFileName();
  if (!s_.FileName.empty()) InitWAVFile();
}

void TSonavel::InitWAVFile() {
  ShowFileName();
  // The result goes before anything is drawn or shown: ShowPart would otherwise write the old
  // passes against the new recording's time span.
  measured_.reset();
  curves_drawn_ = false;
  w_.lblMeasured.SetCaption("");
  // A new recording: its own snaps, the whole frequency span.
  snapper_.reset();
  ForgetSnaps();
  zoom_ = 1;
  zoom_first_ = 0;
  ApplyZoomGeometry();
  if (WavFileOpens(s_.FileName)) {
    // Set before the refresh, since RefreshWindow returns at once while FileValid is false.
    s_.FileValid = true;
    LoadRecording();
    ToolButton3Click();
  } else {
    s_.FileValid = false;
    w_.StatusBar1.SetPanelText(0, kLoadError);
    w_.StatusBar1.Repaint();
    ClearScreen(nullptr);
  }
  // Playing, refreshing, printing and measuring are offered only with a valid file.
  for (ToolButton* button : {&w_.ToolButton2, &w_.ToolButton3, &w_.ToolButton4, &w_.MeasureButton})
    button->SetEnabled(s_.FileValid);
}

void TSonavel::LoadRecording() {
  WindowLoadObserver observer(w_, platform_);
  // Marks the load for handlers that run before it returns: Timer1Timer then leaves its timer
  // running, and FileDropped and OverviewMove do nothing. Both ways out must clear it, or these
  // would stay blocked.
  loading_ = true;
  try {
    OpenRecording(s_, edition_, observer, other_formats_);
  } catch (...) {
    loading_ = false;
    if (observer.ShowedProgress()) w_.Gauge1.SetVisible(false);
    // The observer tells ClearScreen which status panels this load has written, so that those stay
    // readable beside the error. The exception then goes on to the caller.
    ClearScreen(&observer);
    throw;
  }
  loading_ = false;
  if (observer.ShowedProgress()) w_.Gauge1.SetVisible(false);
  ShowOverview();
}

// After a failed load nothing of the recording before may look like the new
// one's: the picture, the speed and the status texts the load did not write.
void TSonavel::ClearScreen(const WindowLoadObserver* load) {
  bitmap_.FillWhite();
  w_.Image1.Show(bitmap_);
  w_.Label1.SetCaption("");
  // Panel 0 is left alone, as it holds the file name or the load error. With no observer, panels 1
  // to 3 are all emptied.
  for (int panel = 1; panel <= 3; ++panel)
    if (load == nullptr || !load->Wrote(panel)) w_.StatusBar1.SetPanelText(panel, "");
  HideOverview();
  Image1MouseLeave();
  UpdateAxes();
}

void TSonavel::ShowOverview() {
  // The strip is shown only for a recording that HasParts reports as divided; otherwise it and its
  // extra status panel are taken away.
  if (!HasParts(s_)) {
    HideOverview();
    return;
  }
  w_.Overview.SetRecording(s_.Recording.Levels(), s_.Recording.Frames());
  ShowPart();
  PlaceOverview();
  w_.Overview.SetVisible(true);
}

void TSonavel::ShowPart() {
  w_.Overview.SetPart(s_.PartStart, s_.SampleCount);
  w_.StatusBar1.ShowExtraPanel(kPartPanelWidth, PartStartText(s_, edition_.PartFromWord));
  if (measured_) ShowMeasurement();  // which passes lie outside has changed
}

void TSonavel::HideOverview() {
  w_.Overview.SetVisible(false);
  w_.StatusBar1.RemoveExtraPanel();
}

// Across the client area, where the status bar would be without the strip:
// the window's outer size leaves the strip out.
void TSonavel::PlaceOverview() {
  const int width = w_.Window.Width() - kFrameWidth;
  const int top = w_.Window.Height() - kFrameHeight - kStatusBarHeight;
  w_.Overview.SetBounds({0, top, std::max(width, 1), kOverviewHeight});
}

void TSonavel::OverviewMove(int64_t centre, bool settled) {
  if (loading_ || Measuring() || !s_.FileValid || !HasParts(s_)) return;
  // The strip reports a centre while the state keeps the part's first frame, hence the half
  // length. The clamp keeps the part within the recording, so a centre near either end gives the
  // same start again and the move ends below.
  const int64_t first = ClampPartStart(s_, centre - kMaxSamples / 2);
  if (first == s_.PartStart) return;
  StorePart(s_, first);
  ShowPart();
  // A settled move draws at once. During a drag each move restarts the timer, so the picture
  // follows when the drag pauses; the strip and the start time follow each move.
  if (settled)
    ToolButton3Click();
  else
    trigger();
}

void TSonavel::FormResize() {
  const int width = w_.Window.Width();
  const int height = w_.Window.Height();
  // The margins around the picture stay fixed and its size never falls below 1: a window 846 wide
  // gives a picture 615 wide, one 200 wide gives 1.
  w_.Image1.SetSize(width > 231 ? width - 231 : 1, height > 167 ? height - 167 : 1);
  bitmap_.SetSize(w_.Image1.Width(), w_.Image1.Height());
  s_.XOrigin = base_origin_;  // the zoom scales the whole span's geometry
  // The scale is relative to a picture 615 wide: at that width it is 1 whatever the origin.
  s_.XScale = static_cast<double>(w_.Image1.Width() - s_.XOrigin) / (615 - s_.XOrigin);
  base_scale_ = s_.XScale;
  ApplyZoomGeometry();
  w_.Gauge1.SetLeft(width - 342);
  w_.lblInfo.SetTop(w_.Image1.Top() + w_.Image1.Height() + 15);
  w_.lblMeasured.SetBounds({w_.lblMeasured.Left(),
                            w_.Image1.Top() + w_.Image1.Height() + measured_gap_,
                            std::max(w_.Image1.Width() - 2, 1), w_.lblMeasured.Height()});
  // The baseline lies 21 rows above the picture's lower edge, and a baseline at 250 has scale 1: a
  // picture 271 high gives 250 and 1.0.
  s_.Baseline = w_.Image1.Height() - 21;
  s_.YScale = s_.Baseline / 250.0;
  PlaceOverview();
  trigger();
}

void TSonavel::trigger() {
  // Stopping before starting makes the delay count anew from the latest change, so a quick series
  // of changes costs one refresh after the last of them.
  w_.Timer1.SetRunning(false);
  w_.Timer1.SetRunning(true);
  w_.Timer1.SetInterval(kRefreshDelayMs);
}

void TSonavel::Timer1Timer() {
  if (loading_) return;  // still running: it ticks again after the load
  w_.Timer1.SetRunning(false);
  ToolButton3Click();
}

void TSonavel::ToolButton2Click() {
  if (s_.FileValid) platform_.PlaySound(s_.Recording);
}

void TSonavel::ToolButton3Click() {
  // The one way to a new picture: every handler that needs one comes here, directly or through the
  // timer. The steps after it keep the window's own notes in line with the fresh bitmap and must
  // follow the drawing.
  RefreshWindow(s_, w_, display_);
  curves_drawn_ = false;  // the refresh has drawn the picture anew
  ForgetSnaps();          // it has reset the markers
  UpdateAxes();
}

// Prints only when the user confirms the dialog; cancelling prints nothing.
void TSonavel::ToolButton4Click() {
  if (platform_.PrintDialog()) platform_.PrintWindow();
}

void TSonavel::ToolButton5Click() { platform_.Quit(); }

void TSonavel::ToolButton8Click() { platform_.ShowAbout(kAppTitle, edition_.AboutText); }

void TSonavel::KanalRadioGroupClick() {
  // The choice has to be in the state before the refresh, because WindowSettings takes the channel
  // from there and not from the control.
  s_.ChannelChoice = w_.KanalRadioGroup.ItemIndex();
  ToolButton3Click();
}

// Nothing to store: WindowSettings reads the accuracy straight from the control.
void TSonavel::GenauRadioGroupClick() { ToolButton3Click(); }

void TSonavel::GrafikRadioClick() {
  if (s_.FileValid) {
    // The mode and the hop that goes with it are stored first, as WindowSettings hands both to the
    // refresh at the end.
    s_.GraphicMode = w_.GrafikRadio.ItemIndex() + 1;
    s_.HopUnits = Optimum(s_);
  }
  if (s_.GraphicMode != 2) {  // only the 2D scale zooms
    zoom_ = 1;
    zoom_first_ = 0;
    ApplyZoomGeometry();
  }
  ToolButton3Click();
}

void TSonavel::PCheckboxClick() { trigger(); }

void TSonavel::CFARCheckBoxClick() {
  // Exactly one of the two groups is visible: GroupBox2 with the adaptive detector, GroupBox1
  // without it.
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
  // The labels above are written in any case, but an unchanged count needs no new analysis.
  if (s_.FilterCount == old_count) return;
  s_.FftExponent = w_.TrackBar1.Position();
  const int32_t n = ZWEIpower(s_.FftExponent);
  // The stride grows as the count shrinks: 256 filters give a stride of 4 and a last index of 255,
  // 1024 give 1 and 1023. These fields and FftExponent must change together, before the refresh
  // reads them.
  s_.TableStride = 1024 / n;
  s_.FftLast = n - 1;
  w_.StatusBar1.SetPanelText(4, std::to_string(n) + " Filter");
  trigger();
}

void TSonavel::SpinEdit1Change() {
  ShowSnappedSpeed();
  display_.Meter().SpinEdit1Change();
}

void TSonavel::MeasureButtonClick() {
  // One button serves both ways: during a measurement it cancels, otherwise it starts one without
  // a hint of time or frequency.
  if (Measuring()) {
    CancelMeasurement();
    return;
  }
  if (!s_.FileValid) return;
  StartMeasurement(MeasureSettings{});
}

void TSonavel::Image1MeasureLine(int x, int y) {
  // A place can only be read off the 2D picture, within the columns now shown.
  if (loading_ || Measuring() || !s_.FileValid || s_.GraphicMode != 2 || s_.SampleRate <= 0 ||
      x < ShownFirstColumn() || x > ShownLastColumn())
    return;
  const std::optional<PictureFrame> frame = FrameAtRow(s_, SpectrogramFrames(s_), y);
  const double hz = HzAtColumn(s_, x);
  // Rows that show no frame are ignored; the negated comparison also turns away a frequency that
  // is not a number.
  if (!frame || !(hz > 0)) return;
  MeasureSettings settings;
  settings.near_time_s = frame->time_s;
  settings.near_hz = hz;
  StartMeasurement(settings);
}

void TSonavel::StartMeasurement(const MeasureSettings& hint) {
  MeasureSettings settings = hint;
  settings.temperature_c = FieldCelsius(w_.SpinEdit1.Value(), edition_);
  settings.temperature_assumed = !temperature_given_;
  // Kept for FinishMeasurement, which marks the passes with the temperature assumption that held
  // at the start.
  measured_with_ = settings;
  measured_.reset();
  if (curves_drawn_) ToolButton3Click();  // the curves of the result before go with it
  // The input is held before the run is created, so no control can change the recording once the
  // run reads it. The refresh above must come earlier still, while no run exists.
  HoldInput();
  w_.MeasureButton.SetCaption(edition_.Measure.CancelCaption);
  w_.MeasureButton.SetHint(edition_.Measure.CancelHint);
  w_.lblMeasured.SetCaption(edition_.Measure.Measuring);
  w_.Gauge1.SetProgress(0);
  w_.Gauge1.SetVisible(true);
  run_ = std::make_unique<MeasureRun>(measurer_, s_.Recording, settings);
  w_.MeasureTimer.SetRunning(true);
}

void TSonavel::CancelMeasurement() {
  // Only asks the run to end. run_ and the held controls stay until MeasureTimerTimer finds the
  // run finished and calls FinishMeasurement.
  if (run_) run_->Cancel();
}

void TSonavel::MeasureTimerTimer() {
  if (!run_) {
    w_.MeasureTimer.SetRunning(false);
    return;
  }
  // Done() is a fraction and the gauge counts percent: 0.5 shows as 50.
  w_.Gauge1.SetProgress(static_cast<int>(std::lround(run_->Done() * 100)));
  w_.Gauge1.SetVisible(true);
  if (run_->Finished()) FinishMeasurement();
}

// The window is as before the measurement, then shows its result; an error
// of the measurement reaches the error box after that.
void TSonavel::FinishMeasurement() {
  w_.MeasureTimer.SetRunning(false);
  // Moved out first, so run_ is empty even if Take throws below, and the run itself ends with this
  // function. All that restores the window comes before Take for the same reason.
  const std::unique_ptr<MeasureRun> run = std::move(run_);
  w_.Gauge1.SetVisible(false);
  ReleaseInput();
  if (const ControlLayout* button = LayoutOf(edition_, "MeasureButton")) {
    w_.MeasureButton.SetCaption(button->caption);
    w_.MeasureButton.SetHint(button->hint);
  }
  w_.lblMeasured.SetCaption("");
  measured_ = run->Take();
  // Adds the window's assumption to each pass and keeps a mark that a pass already has.
  for (FlyByPass& pass : measured_->passes)
    pass.temperature_assumed |= measured_with_.temperature_assumed;
  ShowMeasurement();
  DrawMeasuredCurves();
}

// While a measurement runs, the window takes no input but its cancel: the
// recording it reads must stay as it is.
void TSonavel::HoldInput() {
  // MeasureButton is not in the list, because it has to stay usable for the cancel.
  Control* const held[] = {
      &w_.ToolButton1,  &w_.ToolButton2,     &w_.ToolButton3, &w_.ToolButton4,  &w_.KanalRadioGroup,
      &w_.GrafikRadio,  &w_.GenauRadioGroup, &w_.PCheckbox,   &w_.CFARCheckBox, &w_.LimTrackBar,
      &w_.CFARTrackBar, &w_.TrackBar1,       &w_.SpinEdit1,   &w_.Image1,       &w_.Overview};
  held_.clear();
  for (Control* control : held) {
    // The earlier state is noted because a control may already have been disabled; ReleaseInput
    // must not enable it.
    held_.push_back({control, control->Enabled()});
    control->SetEnabled(false);
  }
}

void TSonavel::ReleaseInput() {
  for (const auto& [control, enabled] : held_) control->SetEnabled(enabled);
  // Emptied so that a second call changes nothing.
  held_.clear();
}

void TSonavel::ShowMeasurement() {
  if (!measured_) return;
  // The text depends on the part shown as well as on the passes, so ShowPart calls this again
  // after each move.
  w_.lblMeasured.SetCaption(MeasurementText(*measured_, edition_.Measure, StoredSpan(s_)));
  w_.lblMeasured.Repaint();
}

// The fitted curves of the passes in the part shown, over the 2D picture.
void TSonavel::DrawMeasuredCurves() {
  // The curves overwrite pixels of the bitmap, so the only way to remove them is to draw the
  // picture again; that also clears curves_drawn_.
  if (curves_drawn_) ToolButton3Click();  // an earlier result's curves go
  if (!measured_ || !s_.FileValid || s_.GraphicMode != 2) return;
  const ShownSpan shown = StoredSpan(s_);
  bool any = false;
  for (const FlyByPass& pass : measured_->passes) any |= shown.Contains(pass.time_s.value);
  // With no pass in this part the bitmap stays untouched and curves_drawn_ stays false, which
  // saves the next call a refresh.
  if (!any) return;
  // When zoomed, the curves are confined to the visible columns, both ends included: columns 100
  // to 299 make a span of 200.
  for (const FlyByPass& pass : measured_->passes)
    if (shown.Contains(pass.time_s.value))
      DrawPassCurves(bitmap_, s_, pass, kMeasuredCurveColour,
                     zoom_ > 1
                         ? std::optional(ColumnSpan{ShownFirstColumn(),
                                                    ShownLastColumn() - ShownFirstColumn() + 1})
                         : std::nullopt);
  curves_drawn_ = true;
  w_.Image1.Show(bitmap_);
}

// Steps through the passes that lie outside the part shown, later ones first.
void TSonavel::lblMeasuredDoubleClick() {
  if (loading_ || Measuring() || !measured_ || !s_.FileValid || !HasParts(s_)) return;
  const ShownSpan shown = StoredSpan(s_);
  const double middle = (shown.begin_s + shown.end_s) / 2;
  const FlyByPass* target = nullptr;
  for (const FlyByPass& pass : measured_->passes) {
    const double t = pass.time_s.value;
    if (shown.Contains(t)) continue;
    // The first pass outside is kept as the fallback, and the first one later than the middle
    // replaces it. With passes at 10, 50 and 90 s, a part of 40 to 60 s goes on to 90; from 80 to
    // 100 s no later one is left and it returns to 10.
    if (target == nullptr) target = &pass;
    if (t > middle) {
      target = &pass;
      break;
    }
  }
  if (target != nullptr) MovePartTo(FrameAtSeconds(s_, target->time_s.value));
}

void TSonavel::MovePartTo(int64_t centre) {
  const int64_t first = ClampPartStart(s_, centre - kMaxSamples / 2);
  if (first != s_.PartStart) {
    StorePart(s_, first);
    ShowPart();
    ToolButton3Click();
  }
  // Comes after the refresh, which would wipe the curves, and runs even if the clamp left the part
  // where it was.
  DrawMeasuredCurves();
}

}  // namespace sonavel
