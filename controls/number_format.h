#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace sonavel {

// `value` in fixed-point notation with `decimals` decimals (0 to 3), "." as the
// decimal point whatever the locale, an exact half rounded away from zero, a
// minus sign only when the rounded value is below zero, right-aligned with
// blanks to at least `min_width` characters.
std::string FormatFixed(double value, int decimals, int min_width = 0);

// Replaces every `key` in a text template by `value`.
void ReplaceAll(std::string& text, const std::string& key, const std::string& value);
// The template with each key replaced by its value.
std::string Filled(std::string text,
                   std::initializer_list<std::pair<const char*, std::string>> values);

// The nearest integer, an exact half to the even one, evaluated on the 64-bit
// mantissa of long double. Values beyond the int32 range are clamped to it
// (pixel positions far outside any bitmap); NaN gives 0.
int32_t nearest(long double value);

}  // namespace sonavel
