#pragma once

#include <string>
#include <vector>

#include "app/window/intensity_image.h"
#include "app/window/intensity_scale.h"
#include "controls/edition.h"
#include "controls/offscreen_bitmap.h"
#include "measure/flyby_measurement.h"

namespace sonavel {

// What the picture shows while listening.
struct ListenScene {
  const MeasuringSpectrogram* sound = nullptr;  // the last seconds; times from the start
  std::vector<FlyByPass> passes;                // measured so far, times from the start
  double heard_s = 0.0;                         // the sound heard so far
  double span_s = 25.0;                         // the seconds the picture shows
  double level_dbfs = -200.0;                   // the input's peak of late
  std::string status;                           // the line over the picture
  std::string waiting;                          // the plot's text before the first sound
};

// The peak level the meter shows empty; 0 dBFS fills it.
inline constexpr double kLevelFloorDbfs = -60.0;
// A peak this close to full scale may have clipped: the meter turns red.
inline constexpr double kClipDbfs = -1.0;
inline constexpr uint32_t kLevelColour = 0x30A030;
inline constexpr uint32_t kClipColour = 0x0000E0;

// The picture of listening: a status line with the input's level at its
// right end, over the sound of the last seconds as the intensity view shows
// it, the newest at the top, with the fitted curves of the passes heard. Its
// band only widens as new tones sound, so that the picture does not jump.
class ListenPicture {
 public:
  explicit ListenPicture(const GlyphSet& font) : plot_(font) {}

  // Into `bitmap`, at its size.
  void Draw(OffscreenBitmap& bitmap, const ListenScene& scene, const ListenTexts& texts,
            const std::string& legend_unit);
  // A new listening starts with the whole band again.
  void Reset() { band_ = {}; }
  // The plot's geometry as last drawn, in the picture's pixels.
  const IntensityGeometry& Geometry() const { return geometry_; }

 private:
  FrequencyBand BandOf(const ListenScene& scene);

  OffscreenBitmap plot_;
  FrequencyBand band_;
  IntensityGeometry geometry_;
};

// The height of the status line over the plot.
int ListenStatusHeight(const OffscreenBitmap& bitmap);

}  // namespace sonavel
