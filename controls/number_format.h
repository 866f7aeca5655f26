#pragma once

#include <string>

namespace sonavel {

// `value` in fixed-point notation with `decimals` decimals (0 to 3), "." as the
// decimal point whatever the locale, an exact half rounded away from zero, a
// minus sign only when the rounded value is below zero, right-aligned with
// blanks to at least `min_width` characters.
std::string FormatFixed(double value, int decimals, int min_width = 0);

}  // namespace sonavel
