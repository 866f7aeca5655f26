#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/window/intensity_image.h"
#include "measure/flyby_measurement.h"

namespace sonavel {

// What lies under a pixel of the intensity view.
struct IntensityPoint {
  double time_s = 0.0;
  double hz = 0.0;
  double level_db = 0.0;  // as the pixel shows it
};

// The intensity view's state: the measuring spectrogram it shows, the
// passes whose curves lie over it, and the part of it in view, which the
// wheel, drags and keys zoom and move. Zooming keeps the time or frequency
// under the pointer where it is; the view never leaves the spectrogram's
// extent and never shows less than a few bins or frames.
class IntensityViewer {
 public:
  // A new spectrogram (or none) and its passes; the view goes back to its
  // whole extent when the spectrogram is another one.
  void SetData(std::shared_ptr<const MeasuringSpectrogram> spectrogram,
               std::vector<FlyByPass> passes = {},
               std::optional<RejectedCandidate> candidate = std::nullopt);
  // New passes over the same spectrogram; the view goes to their band.
  void SetPasses(std::vector<FlyByPass> passes, std::optional<RejectedCandidate> candidate);
  const MeasuringSpectrogram* Data() const { return data_.get(); }
  const std::vector<FlyByPass>& Passes() const { return passes_; }

  void SetSize(int width, int height);
  IntensityGeometry Geometry() const { return IntensityGeometry::Of(view_, width_, height_); }
  const IntensityViewport& View() const { return view_; }

  // The whole recording, over the band of the passes' curves (PlotBand), or
  // before a measurement over the band where it sounds (SoundingBand).
  IntensityViewport Home() const;
  void Reset() { view_ = Home(); }
  // `steps` > 0 in, < 0 out, around the pointer's column or row.
  void ZoomFrequency(int x, int steps);
  void ZoomTime(int y, int steps);
  // What lay under (from_x, from_y) comes under (to_x, to_y).
  void Pan(int from_x, int from_y, int to_x, int to_y);

  // The time, frequency and level under a pixel of the plot.
  std::optional<IntensityPoint> At(int x, int y) const;

  void Draw(OffscreenBitmap& bitmap, const std::string& legend_unit) const;

 private:
  // The spectrogram's whole extent, edges of its first and last cells.
  IntensityViewport Extent() const;
  void Keep();  // within the extent and above the least spans

  std::shared_ptr<const MeasuringSpectrogram> data_;
  std::vector<FlyByPass> passes_;
  std::optional<RejectedCandidate> candidate_;
  IntensityViewport view_;
  int width_ = 1, height_ = 1;
};

}  // namespace sonavel
