// The window's handlers of the automatic measurement: started on a worker
// thread, its progress and cancel, its result line and the fitted curves.
#include <cmath>

#include "app/measure_text.h"
#include "app/window/measure_curves.h"
#include "app/window/picture_scales.h"
#include "app/window/result_panel_lines.h"
#include "app/window/sonavel_window.h"
#include "app/window/window_layout.h"
#include "wav/recording_part.h"

namespace sonavel {

void TSonavel::MeasureButtonClick() {
  if (Measuring()) {
    CancelMeasurement();
    return;
  }
  if (!s_.FileValid) return;
  StartMeasurement(MeasureSettings{});
}

void TSonavel::Image1MeasureLine(int x, int y) {
  if (loading_ || Measuring() || !s_.FileValid || s_.GraphicMode != 2 || s_.SampleRate <= 0 ||
      x < ShownFirstColumn() || x > ShownLastColumn())
    return;
  const std::optional<PictureFrame> frame = FrameAtRow(s_, SpectrogramFrames(s_), y);
  const double hz = HzAtColumn(s_, x);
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
  settings.keep_spectrogram = true;  // for the intensity view
  measured_with_ = settings;
  measured_.reset();
  if (curves_drawn_) ToolButton3Click();  // the curves of the result before go with it
  HoldInput();
  w_.MeasureButton.SetCaption(edition_.Measure.CancelCaption);
  w_.MeasureButton.SetHint(edition_.Measure.CancelHint);
  w_.lblMeasured.SetCaption(edition_.Measure.Measuring);
  w_.Gauge1.SetProgress(0);
  w_.Gauge1.SetVisible(true);
  run_ = std::make_unique<MeasureRun>(measurer_, s_.Recording, settings);
  w_.MeasureTimer.SetRunning(true);
  ShowResults();
}

void TSonavel::CancelMeasurement() {
  if (run_) run_->Cancel();
}

void TSonavel::MeasureTimerTimer() {
  if (!run_) {
    w_.MeasureTimer.SetRunning(false);
    return;
  }
  w_.Gauge1.SetProgress(static_cast<int>(std::lround(run_->Done() * 100)));
  w_.Gauge1.SetVisible(true);
  if (run_->Finished()) FinishMeasurement();
}

// The window is as before the measurement, then shows its result; an error
// of the measurement reaches the error box after that.
void TSonavel::FinishMeasurement() {
  w_.MeasureTimer.SetRunning(false);
  const std::unique_ptr<MeasureRun> run = std::move(run_);
  w_.Gauge1.SetVisible(false);
  ReleaseInput();
  if (const ControlLayout* button = LayoutOf(edition_, "MeasureButton")) {
    w_.MeasureButton.SetCaption(button->caption);
    w_.MeasureButton.SetHint(button->hint);
  }
  w_.lblMeasured.SetCaption("");
  ShowResults();
  measured_ = run->Take();
  for (FlyByPass& pass : measured_->passes)
    pass.temperature_assumed |= measured_with_.temperature_assumed;
  if (!measured_->passes.empty()) {
    session_results_.push_back(FromMeasurement(s_.FileName, *measured_, measured_with_));
    w_.SaveResultsButton.SetEnabled(true);
  }
  ShowMeasurement();
  DrawMeasuredCurves();
  TakeMeasuredSpectrogram();
}

// While a measurement runs, the window takes no input but its cancel: the
// recording it reads must stay as it is.
void TSonavel::HoldInput() {
  Control* const held[] = {
      &w_.ToolButton1,  &w_.ToolButton2,     &w_.ToolButton3, &w_.ToolButton4,  &w_.KanalRadioGroup,
      &w_.GrafikRadio,  &w_.GenauRadioGroup, &w_.PCheckbox,   &w_.CFARCheckBox, &w_.LimTrackBar,
      &w_.CFARTrackBar, &w_.TrackBar1,       &w_.SpinEdit1,   &w_.Image1,       &w_.Overview};
  held_.clear();
  for (Control* control : held) {
    held_.push_back({control, control->Enabled()});
    control->SetEnabled(false);
  }
}

void TSonavel::ReleaseInput() {
  for (const auto& [control, enabled] : held_) control->SetEnabled(enabled);
  held_.clear();
}

void TSonavel::ShowMeasurement() {
  if (!measured_) return;
  w_.lblMeasured.SetCaption(MeasurementText(*measured_, edition_.Measure, StoredSpan(s_)));
  w_.lblMeasured.Repaint();
  ShowSnappedSpeed();  // the measured curve says how low the clicks read; with the panel
}

void TSonavel::ShowResults() {
  PanelState panel;
  panel.measurement = measured_ ? &*measured_ : nullptr;
  panel.measuring = Measuring();
  panel.hand = HandReading();
  panel.hand_no_line = upper_snap_ && lower_snap_ && (!upper_snap_->line || !lower_snap_->line);
  panel.shown = StoredSpan(s_);
  w_.Results.SetLines(ResultPanelLines(panel, edition_));
  w_.Results.Repaint();
}

// The fitted curves of the passes in the part shown, over the 2D picture.
void TSonavel::DrawMeasuredCurves() {
  if (curves_drawn_)
    ToolButton3Click();  // which draws the result's curves anew
  else
    DrawCurvesOver();
}

void TSonavel::DrawCurvesOver() {
  if (curves_drawn_ || !measured_ || !s_.FileValid || s_.GraphicMode != 2) return;
  const ShownSpan shown = StoredSpan(s_);
  bool any = false;
  for (const FlyByPass& pass : measured_->passes) any |= shown.Contains(pass.time_s.value);
  if (!any) return;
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
    ToolButton3Click();  // which draws the curves of the part now shown
  } else {
    DrawCurvesOver();
  }
}

}  // namespace sonavel
