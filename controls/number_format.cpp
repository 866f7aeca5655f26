#include "controls/number_format.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sonavel {

void ReplaceAll(std::string& text, const std::string& key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
}

std::string Filled(std::string text,
                   std::initializer_list<std::pair<const char*, std::string>> values) {
  for (const auto& [key, value] : values) ReplaceAll(text, key, value);
  return text;
}

std::string FormatFixed(double value, int decimals, int min_width) {
  if (decimals < 0 || decimals > 3) throw std::invalid_argument("FormatFixed: decimals");
  std::string text;
  if (!std::isfinite(value)) {
    text = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
  } else {
    long double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // A double times 10^3 needs at most 53 + 10 bits: exact in the 64-bit
    // mantissa of long double, so ties are seen exactly as they are.
    long double scaled = std::fabs(static_cast<long double>(value)) * scale;
    if (scaled < 9e18L) {
      unsigned long long units = static_cast<unsigned long long>(std::floor(scaled));
      if (scaled - static_cast<long double>(units) >= 0.5L) ++units;
      std::string digits = std::to_string(units);
      if (decimals > 0) {
        if (digits.size() <= static_cast<size_t>(decimals))
          digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, ".");
      }
      text = (value < 0 && units != 0 ? "-" : "") + digits;
    } else {  // so large that no fraction is left to round
      char buffer[400];
      std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
      text = buffer;
      for (char& c : text)  // the C library writes the locale's decimal point
        if (c != '-' && (c < '0' || c > '9')) c = '.';
    }
  }
  if (static_cast<int>(text.size()) < min_width) text.insert(0, min_width - text.size(), ' ');
  return text;
}

int32_t nearest(long double value) {
  if (value != value) return 0;
  if (value <= INT32_MIN) return INT32_MIN;
  if (value >= INT32_MAX) return INT32_MAX;
  // Adding 1.5 * 2^63 leaves no bit below the units in the 64-bit mantissa, so
  // the sum is rounded as the FPU rounds (to nearest, half to even) and the
  // subtraction is exact. This is nearbyintl without its library call, which
  // the drawing makes a thousand times a frame.
  const long double shift = 0x1.8p63L;
  return static_cast<int32_t>((value + shift) - shift);
}

}  // namespace sonavel
