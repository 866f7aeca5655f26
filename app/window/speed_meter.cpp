/*
 * Turns two marker columns picked on the 2D picture into a Doppler speed, and draws and removes
 * those markers. A click erases the old marker of that side, stores the new column in the shared
 * `AnalysisState`, draws the line, ring and label, then recomputes the speed from both stored
 * columns. Erasing relies on a copy of the picture taken before the first marker touches it, so
 * whoever redraws the picture must call `PictureRenewed` before the next marker. The free
 * functions hold the arithmetic, label text and label placement and keep no state.
 */
#include "app/window/speed_meter.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "controls/errors.h"
#include "controls/number_format.h"

namespace sonavel {
namespace {

constexpr int kMarkerTop = 20;
constexpr int kLabelGap = 4;    // between two labels on the bottom row
constexpr int kRingRadius = 3;  // of the ring that marks a snapped point
}  // namespace

// The product is formed in integers and 9.0 makes the division floating: 72 gives 200 / 9.0, about
// 22.22.
double FieldCelsius(int value, const Edition& edition) {
  return edition.TemperatureInFahrenheit ? (value - 32) * 5 / 9.0 : value;
}

// `unit` cancels out of the ratio, leaving difference / (pu + pl) of the speed of sound. With pu
// 110, pl 90 and difference 20 that is 20 / 200, a tenth of it. The resolution is what a
// difference of one position would give, here 1 / 200.
SpeedReading SpeedFromPositions(double difference, double pu, double pl, double unit,
                                double celsius, const Edition& edition) {
  const double sound = SoundSpeedKmh(celsius);
  const double half = difference * unit / 2;
  const double mid = (pu + pl) / 2 * unit;
  // The sum is the divisor below, so zero has to stop here.
  if (mid == 0) throw SonavelError(edition.NoSpeedAtZeroFrequencySum);
  SpeedReading reading;
  reading.kmh = half * sound / mid;
  reading.kmh_resolution = unit * sound / mid / 2;
  reading.mph = half * sound / mid * kMilesPerKilometre;
  reading.mph_resolution = unit * sound / mid / 2 * kMilesPerKilometre;
  return reading;
}

SpeedReading DopplerSpeed(int32_t upper_x, int32_t lower_x, int32_t sample_rate, int32_t x_origin,
                          double x_scale, double celsius, const Edition& edition) {
  if (x_scale == 0) throw SonavelError(edition.NoDrawingWidth);
  // The difference is taken on the columns, before the scale divides it.
  const double difference = std::llabs(int64_t{upper_x} - lower_x) / x_scale;
  // Widened to 64 bits first, since the difference of two 32-bit columns can overflow.
  const double pu = (int64_t{upper_x} - x_origin) / x_scale;
  const double pl = (int64_t{lower_x} - x_origin) / x_scale;
  // At 44100 samples per second this unit is about 21.53 Hz, half of one position's 43.07 Hz.
  return SpeedFromPositions(difference, pu, pl, sample_rate / 2.0 / 1024, celsius, edition);
}

std::string SpeedLabelText(const SpeedReading& reading, const Edition& edition) {
  std::string text = edition.SpeedLabel;
  ReplaceAll(text, "{mph_res}", FormatFixed(reading.mph_resolution, 2, 5));
  ReplaceAll(text, "{mph}", FormatFixed(reading.mph, 2, 5));
  ReplaceAll(text, "{kmh_res}", FormatFixed(reading.kmh_resolution, 2, 5));
  ReplaceAll(text, "{kmh}", FormatFixed(reading.kmh, 2, 5));
  return text;
}

std::string CelsiusEcho(int fahrenheit) {
  double celsius = (fahrenheit - 32) * 5 / 9.0;
  // Reduced to 8 significant digits first, then written with one decimal.
  char digits[32];
  auto written =
      std::to_chars(digits, digits + sizeof digits, celsius, std::chars_format::general, 8);
  // `to_chars` writes no terminator, so the end pointer it returned bounds the parse.
  std::from_chars(digits, written.ptr, celsius);
  std::string text = FormatFixed(celsius, 1);
  const char* separator = std::localeconv()->decimal_point;
  const size_t point = text.find('.');
  if (point != std::string::npos && separator != nullptr && *separator != '\0')
    text.replace(point, 1, separator);
  return "= " + text + "°C";
}

SpeedMeter::SpeedMeter(AnalysisState& s, WindowControls& w, OffscreenBitmap& bitmap,
                       SpectrogramRenderer& renderer, const Edition& edition)
    : s_(s), w_(w), bitmap_(bitmap), renderer_(renderer), edition_(edition) {}

// The marker columns in `s_` survive this; only the drawing records go. A later click on such a
// side finds nothing to take back.
void SpeedMeter::PictureRenewed() {
  beneath_.clear();
  upper_.reset();
  lower_.reset();
}

void SpeedMeter::KeepBeneath() {
  // The copy must not be retaken for the second marker, or the first one's pixels would count as
  // background and come back on erasing.
  if (!beneath_.empty() && beneath_width_ == bitmap_.Width() && beneath_height_ == bitmap_.Height())
    return;
  beneath_.assign(bitmap_.Pixels().begin(), bitmap_.Pixels().end());
  beneath_width_ = bitmap_.Width();
  beneath_height_ = bitmap_.Height();
}

void SpeedMeter::Restore(int x, int y) {
  if (x < 0 || y < 0 || x >= beneath_width_ || y >= beneath_height_) return;
  bitmap_.SetPixel(x, y, beneath_[static_cast<size_t>(y) * beneath_width_ + x]);
}

// Painting and erasing both walk this same set of pixels, so `s_.Baseline` has to stay the same
// while a marker is on the picture.
template <typename Pixel>
void SpeedMeter::ForEachMarkPixel(const Drawn& drawn, Pixel pixel) const {
  // The line's rows as a line from the baseline to the top row draws them:
  // its end pixel left out.
  const int step = kMarkerTop > s_.Baseline ? 1 : -1;
  for (int y = s_.Baseline; y != kMarkerTop; y += step) pixel(drawn.x, y);
  if (!drawn.ring) return;
  // A pixel belongs to the ring when its distance rounds to 3: (2, 2) at 2.83 does, (2, 1) at 2.24
  // and (3, 2) at 3.61 do not.
  for (int dy = -kRingRadius; dy <= kRingRadius; ++dy)
    for (int dx = -kRingRadius; dx <= kRingRadius; ++dx)
      if (std::lround(std::sqrt(dx * dx + dy * dy)) == kRingRadius)
        pixel(drawn.ring->x + dx, drawn.ring->y + dy);
}

// The line and the ring cover only the background: the trace they mark shows
// through. The label goes on its white box as the scale's labels do.
void SpeedMeter::Paint(const Drawn& drawn) {
  ForEachMarkPixel(drawn, [&](int x, int y) {
    // Tested against the kept copy, not the bitmap, so another marker's pixels do not block this
    // one.
    const bool background = x < 0 || y < 0 || x >= beneath_width_ || y >= beneath_height_ ||
                            beneath_[static_cast<size_t>(y) * beneath_width_ + x] == kWhite;
    if (background) bitmap_.SetPixel(x, y, drawn.colour);
  });
  bitmap_.SetFontColor(drawn.colour);
  bitmap_.TextOut(drawn.label_left, s_.Baseline, drawn.label);
}

std::optional<int> FreeLabelPlace(int x, int width, int picture_width,
                                  const std::vector<ColumnSpan>& taken, int gap) {
  // With [100, 140) taken, gap 4 and width 30, 144 and 66 just fit, while 143 and 67 do not.
  auto fits = [&](int left) {
    if (left < 0 || left + width > picture_width) return false;
    for (const ColumnSpan& span : taken)
      if (left < span.left + span.width + gap && span.left < left + width + gap) return false;
    return true;
  };
  if (fits(x)) return x;
  if (fits(x - width)) return x - width;
  // Once `x` fails, the nearest free place must touch a picture edge or sit exactly one gap from a
  // taken span, so these candidates suffice.
  std::vector<int> others = {0, picture_width - width};
  for (const ColumnSpan& span : taken) {
    others.push_back(span.left + span.width + gap);
    others.push_back(span.left - gap - width);
  }
  std::optional<int> best;
  // On a tie the earlier candidate stays, so a span's right side wins over its left.
  for (int left : others)
    if (fits(left) && (!best || std::abs(left - x) < std::abs(*best - x))) best = left;
  return best;
}

void SpeedMeter::DrawMarker(std::optional<Drawn>& drawn, const std::optional<Drawn>& other, int x,
                            uint32_t colour, std::optional<PicturePoint> snapped) {
  // Has to precede `Paint`, which reads the copy to find the background.
  KeepBeneath();
  Drawn marker{x, colour, FrequencyLabel(s_.SampleRate, x, s_.XOrigin, s_.XScale, edition_), x,
               snapped};
  // The scale's two labels and the other marker's stay readable.
  std::vector<ColumnSpan> taken;
  for (int32_t column : {renderer_.ScaleLabelLeft(), renderer_.ScaleLabelRight()}) {
    const std::string text = FrequencyLabel(s_.SampleRate, column, s_.XOrigin, s_.XScale, edition_);
    taken.push_back({column, bitmap_.TextWidth(text)});
  }
  if (other) taken.push_back({other->label_left, bitmap_.TextWidth(other->label)});
  const int width = bitmap_.TextWidth(marker.label);
  // With no free place the label goes at `x` even though it covers another.
  marker.label_left = FreeLabelPlace(x, width, bitmap_.Width(), taken, kLabelGap).value_or(x);
  Paint(marker);
  drawn = marker;
  renderer_.ShowBitmap();
}

// Brings back what lay beneath the marker, then the other marker whole.
void SpeedMeter::EraseMarker(std::optional<Drawn>& drawn, const std::optional<Drawn>& other) {
  if (drawn) {
    ForEachMarkPixel(*drawn, [this](int x, int y) { Restore(x, y); });
    const int width = bitmap_.TextWidth(drawn->label);
    for (int y = s_.Baseline; y < s_.Baseline + bitmap_.TextHeight(); ++y)
      for (int x = drawn->label_left; x < drawn->label_left + width; ++x) Restore(x, y);
    drawn.reset();
    // The restored pixels may include some shared with the other marker, whose line, ring or label
    // would otherwise show gaps.
    if (other) Paint(*other);
  }
  renderer_.ShowBitmap();
}

void SpeedMeter::Image1MouseDown(MouseButton button, int x, std::optional<PicturePoint> snapped) {
  if (s_.GraphicMode != 2 || s_.SampleRate <= 0) return;
  if (button == MouseButton::Middle) return;
  const bool upper = button == MouseButton::Left;
  int32_t& marker = upper ? s_.UpperMarkerX : s_.LowerMarkerX;
  std::optional<Drawn>& drawn = upper ? upper_ : lower_;
  const std::optional<Drawn>& other = upper ? lower_ : upper_;
  // Column 0 stands for a marker that is not set.
  if (marker != 0) EraseMarker(drawn, other);
  marker = x;
  DrawMarker(drawn, other, x, upper ? kGreen : kRed, snapped);
  Speed();
}

void SpeedMeter::Speed() {
  const double celsius = FieldCelsius(w_.SpinEdit1.Value(), edition_);
  // With either marker unset the label keeps its previous text.
  if (s_.UpperMarkerX <= 0 || s_.LowerMarkerX <= 0) return;
  const SpeedReading reading = DopplerSpeed(s_.UpperMarkerX, s_.LowerMarkerX, s_.SampleRate,
                                            s_.XOrigin, s_.XScale, celsius, edition_);
  w_.Label1.SetCaption(SpeedLabelText(reading, edition_));
  w_.Label1.Repaint();
}

void SpeedMeter::SpinEdit1Change() {
  if (edition_.ShowsDegreesC) w_.DegreesC.SetCaption(CelsiusEcho(w_.SpinEdit1.Value()));
  Speed();
}

// 10 m/s gives 36.0 here and 22.4 in mph.
std::string KmhText(double ms) { return FormatFixed(ms * kKmhPerMs, 1); }
std::string MphText(double ms) { return FormatFixed(ms * kKmhPerMs * kMilesPerKilometre, 1); }

}  // namespace sonavel
