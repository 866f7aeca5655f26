/*
 * Turns two marker columns on the spectrogram into a Doppler speed and shows it in the edition's
 * label. A click moves one marker and a temperature change alters the speed of sound; both end in
 * Speed(), which reads the shared analysis state and writes the label once both markers are set.
 * The arithmetic sits in free functions that touch no window.
 */
#include "display/speed_meter.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "controls/errors.h"
#include "controls/number_format.h"

namespace sonavel {
namespace {

constexpr int kMarkerTop = 20;
constexpr double kMilesPerKilometre = 0.621371192;

void Replace(std::string& text, const std::string& key, const std::string& value) {
  // The search resumes behind the inserted value, so a value that contains the key cannot loop
  // forever.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
}

}  // namespace

double SoundSpeedKmh(double celsius) {
  // At 20 °C this gives about 342.9 m/s, returned as about 1234.6 km/h.
  const double c = std::sqrt(celsius + 273.15) * 20.03;  // m/s
  return 3.6 * c;
}

SpeedReading SpeedFromPositions(double difference, double pu, double pl, double unit,
                                double celsius, const Edition& edition) {
  const double sound = SoundSpeedKmh(celsius);
  const double half = difference * unit / 2;
  const double mid = (pu + pl) / 2 * unit;
  // Also zero when unit is 0, as it is for a sample rate of 0.
  if (mid == 0) throw SonavelError(edition.NoSpeedAtZeroFrequencySum);
  SpeedReading reading;
  reading.kmh = half * sound / mid;
  // The speed that one position unit of difference stands for. With pu 110, pl 100 and 20 °C it is
  // 1234.6 / 210, about 5.88 km/h, and the speed is ten times that, about 58.8.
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
  // Widened to 64 bits so that the subtraction cannot overflow.
  const double pu = (int64_t{upper_x} - x_origin) / x_scale;
  const double pl = (int64_t{lower_x} - x_origin) / x_scale;
  return SpeedFromPositions(difference, pu, pl, sample_rate / 2.0 / 1024, celsius, edition);
}

std::string SpeedLabelText(const SpeedReading& reading, const Edition& edition) {
  std::string text = edition.SpeedLabel;
  Replace(text, "{mph_res}", FormatFixed(reading.mph_resolution, 2, 5));
  Replace(text, "{mph}", FormatFixed(reading.mph, 2, 5));
  Replace(text, "{kmh_res}", FormatFixed(reading.kmh_resolution, 2, 5));
  Replace(text, "{kmh}", FormatFixed(reading.kmh, 2, 5));
  return text;
}

std::string CelsiusEcho(int fahrenheit) {
  double celsius = (fahrenheit - 32) * 5 / 9.0;
  // Reduced to 8 significant digits first, then written with one decimal.
  char digits[32];
  // 72 °F gives 22.222222 here and "22.2" below. The digits are not null-terminated, so
  // written.ptr marks their end for the reading back.
  auto written =
      std::to_chars(digits, digits + sizeof digits, celsius, std::chars_format::general, 8);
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

void SpeedMeter::DrawMarker(int x, uint32_t colour) {
  bitmap_.SetPenColor(colour);
  bitmap_.SetPenMode(PenMode::Copy);
  bitmap_.MoveTo(x, s_.Baseline);
  bitmap_.LineTo(x, kMarkerTop);
  renderer_.FrequenzMarke(x, colour);
}

void SpeedMeter::Image1MouseDown(MouseButton button, int x) {
  if (s_.GraphicMode != 2 || s_.SampleRate <= 0) return;
  if (button == MouseButton::Middle) return;
  const bool upper = button == MouseButton::Left;
  int32_t& marker = upper ? s_.UpperMarkerX : s_.LowerMarkerX;
  // Erasing leaves white: what lay under the marker comes back with the next refresh.
  if (marker != 0) DrawMarker(marker, kWhite);
  // Stored only after the erasing above, which needs the old column. 0 stands for a marker not yet
  // set.
  marker = x;
  DrawMarker(x, upper ? kGreen : kRed);
  Speed();
}

void SpeedMeter::Speed() {
  const int value = w_.SpinEdit1.Value();
  const double celsius = edition_.TemperatureInFahrenheit ? (value - 32) * 5 / 9.0 : value;
  // With a marker missing, the label keeps its present text.
  if (s_.UpperMarkerX <= 0 || s_.LowerMarkerX <= 0) return;
  const SpeedReading reading = DopplerSpeed(s_.UpperMarkerX, s_.LowerMarkerX, s_.SampleRate,
                                            s_.XOrigin, s_.XScale, celsius, edition_);
  w_.Label1.SetCaption(SpeedLabelText(reading, edition_));
  w_.Label1.Repaint();
}

void SpeedMeter::SpinEdit1Change() {
  // The echo comes first because Speed() returns early without both markers and may throw.
  if (edition_.ShowsDegreesC) w_.DegreesC.SetCaption(CelsiusEcho(w_.SpinEdit1.Value()));
  Speed();
}

}  // namespace sonavel
