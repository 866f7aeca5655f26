#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/window/renderer.h"
#include "controls/edition.h"
#include "controls/offscreen_bitmap.h"
#include "controls/window_controls.h"
#include "physics/sound_physics.h"
#include "state/analysis_state.h"

namespace sonavel {

enum class MouseButton { Left, Right, Middle };

// The speed from the two marker columns, in km/h, and its resolution.
struct SpeedReading {
  double kmh = 0;
  double kmh_resolution = 0;
  double mph = 0;
  double mph_resolution = 0;
};

inline constexpr double kMilesPerKilometre = 0.621371192;
inline constexpr double kKmhPerMs = 3.6;

// A speed in m/s as the results write it: km/h or mph, one decimal.
std::string KmhText(double ms);
std::string MphText(double ms);

// The temperature in degrees Celsius that the temperature field's value
// stands for in the edition (degrees Fahrenheit in the English one).
double FieldCelsius(int value, const Edition& edition);

// The Doppler speed from two positions on the frequency scale (0 at 0 Hz, 512
// at half the sample rate; one unit is `unit` * 2 Hz), where `difference` is
// |pu - pl|. Throws when it has no value.
SpeedReading SpeedFromPositions(double difference, double pu, double pl, double unit,
                                double celsius, const Edition& edition);

// The Doppler speed of a source whose tone the markers show at columns upper
// and lower: C (f_up - f_down) / (f_up + f_down). Throws when it has no value.
SpeedReading DopplerSpeed(int32_t upper_x, int32_t lower_x, int32_t sample_rate, int32_t x_origin,
                          double x_scale, double celsius, const Edition& edition);

// The speed label of the edition for a reading.
std::string SpeedLabelText(const SpeedReading& reading, const Edition& edition);

// "= 22.2°C": a Fahrenheit value in degrees Celsius with one decimal and the
// decimal separator of the user's locale.
std::string CelsiusEcho(int fahrenheit);

// A point of the picture, in pixels.
struct PicturePoint {
  int x = 0;
  int y = 0;
};

// Where a label may go along the picture's bottom row without covering another
// one: the span [left, left + width) nearest to `x` (its own left edge at x
// first, then its right edge at x, then next to a taken span) that lies within
// [0, picture_width) and meets no span of `taken` nor comes closer than `gap`.
// Nothing when no such place exists.
std::optional<int> FreeLabelPlace(int x, int width, int picture_width,
                                  const std::vector<ColumnSpan>& taken, int gap);

// The two frequency markers on the 2D view and the speed they give.
class SpeedMeter {
 public:
  SpeedMeter(AnalysisState& s, WindowControls& w, OffscreenBitmap& bitmap,
             SpectrogramRenderer& renderer, const Edition& edition);

  // A left click sets the upper (approach) marker, a right click the lower
  // (recede) one; then the speed is recomputed. A marker's line is drawn over
  // the picture's background only, so the trace it marks stays visible, and
  // its label goes where it covers no other label; replacing a marker brings
  // back what lay beneath it. `snapped`, when given, is the point of the line
  // the click snapped to: a small ring marks it.
  void Image1MouseDown(MouseButton button, int x,
                       std::optional<PicturePoint> snapped = std::nullopt);
  // The picture was drawn anew (a refresh, the measured curves): what lies
  // beneath the markers is taken from it at the next marker.
  void PictureRenewed();
  // Writes the speed label while both markers are set.
  void Speed();
  // The temperature changed: the Celsius echo where the edition has it, then the speed.
  void SpinEdit1Change();

 private:
  // What one marker drew, to be taken back when it is replaced.
  struct Drawn {
    int x = 0;
    uint32_t colour = 0;
    std::string label;
    int label_left = 0;
    std::optional<PicturePoint> ring;
  };
  void DrawMarker(std::optional<Drawn>& drawn, const std::optional<Drawn>& other, int x,
                  uint32_t colour, std::optional<PicturePoint> snapped);
  void EraseMarker(std::optional<Drawn>& drawn, const std::optional<Drawn>& other);
  void Paint(const Drawn& drawn);
  void Restore(int x, int y);
  void KeepBeneath();

  // Calls `pixel(x, y)` for each pixel of a marker's line and of its ring.
  template <typename Pixel>
  void ForEachMarkPixel(const Drawn& drawn, Pixel pixel) const;

  AnalysisState& s_;
  WindowControls& w_;
  OffscreenBitmap& bitmap_;
  SpectrogramRenderer& renderer_;
  const Edition& edition_;
  std::optional<Drawn> upper_, lower_;
  // The picture as it was before the first marker was drawn on it.
  std::vector<uint32_t> beneath_;
  int beneath_width_ = 0;
  int beneath_height_ = 0;
};

}  // namespace sonavel
