#pragma once

#include <optional>

#include "measure/flyby_measurement.h"

namespace sonavel {

// A tone the hand picked: its frequency, how sure that is (one standard
// deviation) and the moment it was picked at.
struct PickedTone {
  double hz = 0.0;
  double sigma_hz = 0.0;
  double time_s = 0.0;
};

// The speed from a tone picked before and one after the pass,
// C (f_up - f_down) / (f_up + f_down), read for what it is: the radial speed
// v cos(theta) at the picked moments, so it reads low by that angle.
struct TwoClickReading {
  double kmh = 0.0;
  // Its 95 % interval from the tones' own uncertainty and the engine's
  // pitch, which the two moments need not share.
  double low_kmh = 0.0;
  double high_kmh = 0.0;
  // How much lower it reads than the measured pass at these moments, by the
  // pass's fitted curve; the interval's top end then holds it too.
  std::optional<double> angle_kmh;
};

// A model engine at steady throttle holds its pitch to about this share (one
// standard deviation) over the seconds between the two picked moments; the
// picked tones alone are read far finer than that.
inline constexpr double kEnginePitchSd = 0.003;

// The reading of the two tones in air of `celsius`; `pass`, when given, is a
// measured pass whose curve says how low the angle makes it read (only when
// its tracked points cover both moments).
TwoClickReading ReadTwoClicks(const PickedTone& up, const PickedTone& down, double celsius,
                              const FlyByPass* pass = nullptr);

}  // namespace sonavel
