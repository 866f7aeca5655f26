/*
 * Paints the listening picture: the status line and level meter go straight into the caller's
 * bitmap, the plot into plot_, which is then copied in below them. The frequency band is carried
 * from one Draw() to the next and only grows, so Reset() must come between two listenings.
 * Geometry() is valid for the last picture drawn.
 */
#include "app/window/listen_picture.h"

#include <algorithm>
#include <cmath>

#include "controls/number_format.h"

namespace sonavel {
namespace {

constexpr int kMeterWidth = 80;
constexpr int kMeterHeight = 8;

bool Whole(const FrequencyBand& band, const MeasuringSpectrogram& g) {
  // Measured at the middles of the first and last bins, not their outer edges, which leaves half a
  // bin to spare for rounding.
  return band.low_hz <= g.first_hz && band.high_hz >= g.first_hz + (g.bins - 1) * g.bin_step_hz;
}

void DrawMeter(OffscreenBitmap& bitmap, int right, int top, double level_dbfs,
               const std::string& word) {
  // Written as a negation so that NaN counts as silent too.
  const bool silent = !(level_dbfs > kLevelFloorDbfs);
  const std::string number = silent ? "-inf dB" : FormatFixed(std::min(0.0, level_dbfs), 0) + " dB";
  // The number's room is that of the widest, so that the bar stays put.
  const int number_room = bitmap.TextWidth("-60 dB");
  const int x_number = right - number_room;
  const int x1 = x_number - 6, x0 = x1 - kMeterWidth;
  const int y0 = top + (bitmap.TextHeight() - kMeterHeight) / 2;
  bitmap.SetFontColor(kBlack);
  bitmap.TextOut(x0 - 6 - bitmap.TextWidth(word), top, word);
  bitmap.TextOut(x_number, top, number);
  bitmap.SetPenColor(kBlack);
  bitmap.SetPenMode(PenMode::Copy);
  bitmap.MoveTo(x0 - 1, y0 - 1);
  bitmap.LineTo(x1, y0 - 1);
  bitmap.LineTo(x1, y0 + kMeterHeight);
  bitmap.LineTo(x0 - 1, y0 + kMeterHeight);
  bitmap.LineTo(x0 - 1, y0 - 1);
  // -15 dBFS gives 1 - 0.25 = 0.75, so 60 of the 80 pixels are filled.
  const double share = silent ? 0.0 : std::clamp(1.0 - level_dbfs / kLevelFloorDbfs, 0.0, 1.0);
  const int filled = static_cast<int>(std::lround(share * kMeterWidth));
  const uint32_t colour = level_dbfs > kClipDbfs ? kClipColour : kLevelColour;
  for (int y = y0; y < y0 + kMeterHeight; ++y)
    for (int x = x0; x < x0 + filled; ++x) bitmap.SetPixel(x, y, colour);
}

}  // namespace

int ListenStatusHeight(const OffscreenBitmap& bitmap) { return bitmap.TextHeight() + 4; }

FrequencyBand ListenPicture::BandOf(const ListenScene& scene) {
  // Needs a sound: Draw() calls this only with frames and bins present.
  const MeasuringSpectrogram& g = *scene.sound;
  const FrequencyBand now =
      scene.passes.empty() ? SoundingBand(g) : PlotBand(g, scene.passes, std::nullopt);
  const bool none_yet = !(band_.high_hz > band_.low_hz);
  if (none_yet) {
    // Nothing sounds yet: the whole band, until something does.
    if (!Whole(now, g)) band_ = now;
    return now;
  }
  // Without passes a whole band can just mean that nothing sounds, and taking it in would widen
  // the picture for good. Otherwise 300 to 900 Hz joined by 500 to 1200 Hz becomes 300 to 1200 Hz.
  if (!Whole(now, g) || !scene.passes.empty()) {
    band_.low_hz = std::min(band_.low_hz, now.low_hz);
    band_.high_hz = std::max(band_.high_hz, now.high_hz);
  }
  return band_;
}

void ListenPicture::Draw(OffscreenBitmap& bitmap, const ListenScene& scene,
                         const ListenTexts& texts, const std::string& legend_unit) {
  const int width = bitmap.Width(), height = bitmap.Height();
  const int status_height = ListenStatusHeight(bitmap);
  bitmap.FillWhite();
  bitmap.SetFontColor(kBlack);
  bitmap.TextOut(4, 2, scene.status);
  DrawMeter(bitmap, width - 4, 2, scene.level_dbfs, texts.Level);

  const int plot_height = std::max(1, height - status_height);
  plot_.SetSize(width, plot_height);
  const MeasuringSpectrogram empty;
  const MeasuringSpectrogram& g = scene.sound != nullptr ? *scene.sound : empty;
  IntensityViewport view;
  view.last_s = scene.heard_s;
  // Negative early on: 10 s heard of a 25 s span show -15 to 10, the sound filling the upper part.
  view.first_s = scene.heard_s - scene.span_s;
  if (g.frames > 0 && g.bins > 0) {
    const FrequencyBand band = BandOf(scene);
    view.low_hz = band.low_hz;
    view.high_hz = band.high_hz;
  } else {
    view.low_hz = 0;
    view.high_hz = 1;
  }
  const IntensityGeometry geometry = IntensityGeometry::Of(view, width, plot_height);
  if (g.frames > 0 && g.bins > 0)
    DrawIntensity(plot_, g, geometry, scene.passes, legend_unit);
  else
    DrawIntensityMessage(plot_, scene.waiting, -1);
  // plot_height is at least 1 even when the status line takes up the whole bitmap; the second test
  // then stops the copy at the bottom edge.
  for (int y = 0; y < plot_height && y + status_height < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y + status_height, plot_.Pixel(x, y));
  // The plot was drawn from its own row 0, so the kept geometry moves down by the status line to
  // match the picture's pixels.
  geometry_ = geometry;
  geometry_.top += status_height;
  geometry_.height = height;
}

}  // namespace sonavel
