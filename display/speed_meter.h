#pragma once

#include <cstdint>
#include <string>

#include "controls/edition.h"
#include "controls/offscreen_bitmap.h"
#include "controls/window_controls.h"
#include "display/renderer.h"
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

// The speed of sound in km/h at `celsius`, as the measurement rounds it.
double SoundSpeedKmh(double celsius);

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

// The two frequency markers on the 2D view and the speed they give.
class SpeedMeter {
 public:
  SpeedMeter(AnalysisState& s, WindowControls& w, OffscreenBitmap& bitmap,
             SpectrogramRenderer& renderer, const Edition& edition);

  // A left click sets the upper (approach) marker, a right click the lower
  // (recede) one; then the speed is recomputed.
  void Image1MouseDown(MouseButton button, int x);
  // Writes the speed label while both markers are set.
  void Speed();
  // The temperature changed: the Celsius echo where the edition has it, then the speed.
  void SpinEdit1Change();

 private:
  void DrawMarker(int x, uint32_t colour);

  AnalysisState& s_;
  WindowControls& w_;
  OffscreenBitmap& bitmap_;
  SpectrogramRenderer& renderer_;
  const Edition& edition_;
};

}  // namespace sonavel
