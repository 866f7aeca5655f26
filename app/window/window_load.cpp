// The window's handlers that open a recording: the file chosen or dropped,
// the load with its progress, and the overview strip of a long recording.
#include "app/window/window_load.h"

#include "app/window/load_messages.h"
#include "app/window/sonavel_window.h"
#include "app/window/window_layout.h"
#include "wav/open_recording.h"
#include "wav/recording_part.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

constexpr const char* kLoadError = "!! file load ERROR !!";

}  // namespace

void TSonavel::FileDropped(const std::string& path) {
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
  ForgetIntensity();  // its worker reads the recording that the load replaces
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
    s_.FileValid = true;
    LoadRecording();
    ToolButton3Click();
    // Without samples the picture stays blank: say why.
    if (s_.SampleCount <= 0)
      ShowLoadMessage(NamedLoadText(edition_.Load.NoSound, s_.FileName, ""));
    else if (!load_warning_.empty())
      ShowLoadMessage(NamedLoadText(edition_.Load.Named, s_.FileName, load_warning_));
  } else {
    s_.FileValid = false;
    w_.StatusBar1.SetPanelText(0, kLoadError);
    w_.StatusBar1.Repaint();
    ClearScreen(nullptr);
    ShowLoadMessage(NamedLoadText(edition_.Load.CannotOpen, s_.FileName,
                                  OpenProblemOf(edition_.Load, s_.FileName)));
  }
  for (ToolButton* button : {&w_.ToolButton2, &w_.ToolButton3, &w_.ToolButton4, &w_.MeasureButton})
    button->SetEnabled(s_.FileValid);
  w_.IntensityButton.SetEnabled(s_.FileValid);
  RenewIntensity();
}

void TSonavel::LoadRecording() {
  WindowLoadObserver observer(w_, platform_);
  loading_ = true;
  load_warning_.clear();
  LoadResult loaded;
  try {
    loaded = OpenRecording(s_, edition_, observer, other_formats_);
  } catch (const std::exception& e) {
    loading_ = false;
    if (observer.ShowedProgress()) w_.Gauge1.SetVisible(false);
    ClearScreen(&observer);
    ShowLoadMessage(NamedLoadText(edition_.Load.Failed, s_.FileName, e.what()));
    // The reader's own messages stay as they are; the decoder's get the name.
    if (dynamic_cast<const DecoderError*>(&e) != nullptr)
      throw SonavelError(NamedDecoderMessage(edition_.Load, s_.FileName, e.what()));
    throw;
  } catch (...) {
    loading_ = false;
    if (observer.ShowedProgress()) w_.Gauge1.SetVisible(false);
    ClearScreen(&observer);
    throw;
  }
  loading_ = false;
  if (observer.ShowedProgress()) w_.Gauge1.SetVisible(false);
  ShowOverview();
  // A wrong header, and what the decoder left out or put in, stay named
  // under the picture once it is drawn.
  load_warning_ = loaded.warning;
  for (const std::string& note : loaded.notes)
    load_warning_ += (load_warning_.empty() ? "" : "; ") + note;
}

// The line under the picture names the file a load could not show.
void TSonavel::ShowLoadMessage(const std::string& text) {
  w_.lblMeasured.SetCaption(text);
  w_.lblMeasured.Repaint();
}

// After a failed load nothing of the recording before may look like the new
// one's: the picture, the speed and the status texts the load did not write.
void TSonavel::ClearScreen(const WindowLoadObserver* load) {
  bitmap_.FillWhite();
  w_.Image1.Show(bitmap_);
  w_.Label1.SetCaption("");
  for (int panel = 1; panel <= 3; ++panel)
    if (load == nullptr || !load->Wrote(panel)) w_.StatusBar1.SetPanelText(panel, "");
  HideOverview();
  Image1MouseLeave();
  UpdateAxes();
}

void TSonavel::ShowOverview() {
  if (!HasParts(s_)) {
    HideOverview();
    return;
  }
  w_.Overview.SetRecording(s_.Recording.Levels(), s_.Recording.Frames());
  ShowPart();
  KeepOnScreen(true);  // before the strip grows the window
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
  const int64_t first = ClampPartStart(s_, centre - kMaxSamples / 2);
  if (first == s_.PartStart) return;
  StorePart(s_, first);
  ShowPart();
  if (settled)
    ToolButton3Click();
  else
    trigger();
}

}  // namespace sonavel
