#include "app/window/two_click_reading.h"

#include <algorithm>
#include <cmath>

#include "app/window/speed_meter.h"
#include "physics/sound_physics.h"

namespace sonavel {
namespace {

constexpr double kZ95 = 1.959964;

double Reading(double sound_kmh, double up, double down) {
  return sound_kmh * std::abs(up - down) / (up + down);
}

// Whether the pass's tracked points reach from before t to after it.
bool Covers(const FlyByPass& pass, double t) {
  bool before = false, after = false;
  for (const TrackedPoint& p : pass.points) {
    before |= p.time_s <= t;
    after |= p.time_s >= t;
  }
  return before && after;
}

}  // namespace

TwoClickReading ReadTwoClicks(const PickedTone& up, const PickedTone& down, double celsius,
                              const FlyByPass* pass) {
  const double sound = SoundSpeedKmh(celsius);
  const double sum = up.hz + down.hz;
  TwoClickReading reading;
  reading.kmh = Reading(sound, up.hz, down.hz);
  // dv/df_up = 2 C f_down / sum², dv/df_down = -2 C f_up / sum²; the
  // engine's pitch moves one tone against the other by its share of it.
  const double slope = 2 * sound / (sum * sum);
  const double tones = slope * std::hypot(down.hz * up.sigma_hz, up.hz * down.sigma_hz);
  const double pitch = slope * down.hz * up.hz * kEnginePitchSd;
  const double half = kZ95 * std::hypot(tones, pitch);
  reading.low_kmh = reading.kmh - half;
  reading.high_kmh = reading.kmh + half;
  if (pass != nullptr && Covers(*pass, up.time_s) && Covers(*pass, down.time_s)) {
    // What the curve itself reads at the two moments, against its speed.
    const double curve_kmh = Reading(pass->sound_speed_ms * kKmhPerMs, pass->HeardHz(1, up.time_s),
                                     pass->HeardHz(1, down.time_s));
    const double angle = pass->speed_ms.value * kKmhPerMs - curve_kmh;
    reading.angle_kmh = angle;
    reading.high_kmh += std::max(0.0, angle);
  }
  return reading;
}

}  // namespace sonavel
