// The window's intensity view: the measuring spectrogram with the levels
// over the local noise in grey and the fitted curves over it, in the
// picture's place while its button is down. It takes the spectrogram the
// measurement kept; before any measurement it computes one on a worker.
#include <cmath>

#include "app/window/sonavel_window.h"
#include "controls/number_format.h"
#include "measure/spectrogram_picture.h"

namespace sonavel {

void TSonavel::IntensityButtonClick() {
  const bool show = !w_.IntensityButton.Down();
  w_.IntensityButton.SetDown(show);
  // The picture stays as it is underneath: hiding it keeps every pixel.
  w_.Image1.SetVisible(!show);
  w_.IntensityImage.SetVisible(show);
  w_.lblReadout.SetCaption("");
  w_.Image1.SetComb({});
  if (show) {
    ShowIntensity();
  } else if (intensity_run_) {
    // Nobody is waiting for it.
    intensity_run_.reset();
    w_.IntensityTimer.SetRunning(false);
  }
}

void TSonavel::GraphicModeChosen() {
  if (IntensityShown()) IntensityButtonClick();
}

void TSonavel::RenewIntensity() {
  // Its button is disabled now: the picture comes back for the user.
  if (!s_.FileValid && IntensityShown()) IntensityButtonClick();
  ShowIntensity();
}

void TSonavel::PlaceIntensity() {
  w_.IntensityImage.SetBounds(w_.Image1.Bounds());
  intensity_.SetSize(w_.Image1.Width(), w_.Image1.Height());
  intensity_bitmap_.SetSize(w_.Image1.Width(), w_.Image1.Height());
}

void TSonavel::ShowIntensity() {
  if (!IntensityShown()) return;
  PlaceIntensity();
  if (!s_.FileValid) {
    DrawIntensityMessage(intensity_bitmap_, edition_.Intensity.NoRecording, -1);
  } else if (intensity_.Data() == nullptr) {
    if (!intensity_run_) StartIntensityRun();
    DrawIntensityMessage(intensity_bitmap_, edition_.Intensity.Computing, intensity_run_->Done());
  } else {
    intensity_.Draw(intensity_bitmap_, edition_.Intensity.LegendUnit);
  }
  w_.IntensityImage.Show(intensity_bitmap_);
}

void TSonavel::StartIntensityRun() {
  const Measurer compute = [](const RecordingSamples& recording, const MeasureSettings& settings,
                              const MeasureProgress& progress) {
    Measurement picture;
    picture.spectrogram = ComputeMeasuringSpectrogram(HeldRecording(recording), settings, progress);
    return picture;
  };
  intensity_run_ = std::make_unique<MeasureRun>(compute, s_.Recording, MeasureSettings{});
  w_.IntensityTimer.SetRunning(true);
}

void TSonavel::IntensityTimerTimer() {
  if (!intensity_run_) {
    w_.IntensityTimer.SetRunning(false);
    return;
  }
  if (!intensity_run_->Finished()) {
    ShowIntensity();  // its progress
    return;
  }
  w_.IntensityTimer.SetRunning(false);
  const std::unique_ptr<MeasureRun> run = std::move(intensity_run_);
  Measurement computed = run->Take();
  if (intensity_.Data() == nullptr)
    intensity_.SetData(
        std::make_shared<const MeasuringSpectrogram>(std::move(computed.spectrogram)),
        measured_ ? measured_->passes : std::vector<FlyByPass>{},
        measured_ ? measured_->candidate : std::optional<RejectedCandidate>{});
  ShowIntensity();
}

void TSonavel::ForgetIntensity() {
  intensity_run_.reset();
  w_.IntensityTimer.SetRunning(false);
  intensity_.SetData(nullptr);
  w_.lblReadout.SetCaption("");
}

void TSonavel::TakeMeasuredSpectrogram() {
  if (!measured_) return;
  if (measured_->spectrogram.frames > 0) {
    // The measurement's own: a worker computing the same goes.
    intensity_run_.reset();
    w_.IntensityTimer.SetRunning(false);
    intensity_.SetData(
        std::make_shared<const MeasuringSpectrogram>(std::move(measured_->spectrogram)),
        measured_->passes, measured_->candidate);
    measured_->spectrogram = {};
  } else {
    intensity_.SetPasses(measured_->passes, measured_->candidate);
  }
  ShowIntensity();
}

void TSonavel::IntensityWheel(int x, int y, int steps, bool times) {
  if (!IntensityShown() || intensity_.Data() == nullptr || steps == 0) return;
  if (times)
    intensity_.ZoomTime(y, steps);
  else
    intensity_.ZoomFrequency(x, steps);
  ShowIntensity();
  IntensityMouseMove(x, y);
}

void TSonavel::IntensityPan(int from_x, int from_y, int to_x, int to_y) {
  if (!IntensityShown() || intensity_.Data() == nullptr) return;
  intensity_.Pan(from_x, from_y, to_x, to_y);
  ShowIntensity();
  IntensityMouseMove(to_x, to_y);
}

void TSonavel::IntensityReset() {
  if (!IntensityShown() || intensity_.Data() == nullptr) return;
  intensity_.Reset();
  ShowIntensity();
}

void TSonavel::IntensityMouseMove(int x, int y) {
  const std::optional<IntensityPoint> point = IntensityShown() ? intensity_.At(x, y) : std::nullopt;
  if (!point) {
    IntensityMouseLeave();
    return;
  }
  // A decimal once a pixel spans less than a hertz.
  const IntensityGeometry geometry = intensity_.Geometry();
  const double hz_per_pixel = (geometry.view.high_hz - geometry.view.low_hz) / geometry.plot_width;
  std::string text = edition_.Intensity.Readout;
  ReplaceAll(text, "{f}", FormatFixed(point->hz, hz_per_pixel < 1 ? 1 : 0));
  ReplaceAll(text, "{t}", FormatFixed(point->time_s, 2));
  ReplaceAll(text, "{db}", FormatFixed(point->level_db, 1));
  w_.lblReadout.SetCaption(text);
}

void TSonavel::IntensityMouseLeave() { w_.lblReadout.SetCaption(""); }

}  // namespace sonavel
