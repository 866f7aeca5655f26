/*
 * Pins two roundings that differ on exact halves: FormatFixed moves them away from zero, while
 * nearest takes the even neighbour and clamps to int32_t. Tables of cases cover both, and the last
 * test switches the numeric locale to show that the text keeps its point.
 */
#include "controls/number_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <limits>
#include <utility>

namespace sonavel {
namespace {

// The width is a least length, not a limit: 137.1784 with width 5 still gives the six characters
// 137.18.
struct FixedCase {
  double value;
  int decimals;
  int width;
  const char* text;
};

TEST(FormatFixedTest, RoundsExactHalvesAwayFromZeroAndPadsToWidth) {
  const FixedCase cases[] = {
      {0.125, 2, 0, "0.13"},                             // an exact tie: printf would give 0.12
      {-0.125, 2, 0, "-0.13"},    {2.25, 1, 4, " 2.3"},  // exact tie at one decimal
      {0.15, 1, 0, "0.1"},                               // 0.15 is stored just below the half
      {12.34, 1, 4, "12.3"},      {2.5, 1, 4, " 2.5"},    {4.2596, 2, 5, " 4.26"},
      {137.1784, 2, 5, "137.18"}, {-0.001, 2, 0, "0.00"},  // no minus sign on a zero
      {-17.7777, 1, 0, "-17.8"},  {0.0, 1, 4, " 0.0"},    {1e20, 2, 0, "100000000000000000000.00"},
      {7.0, 0, 0, "7"},           {0.5, 0, 0, "1"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.width), c.text) << c.value;
  }
}

TEST(NearestTest, RoundsHalvesToEvenAndClampsToInt32) {
  // The last case needs a long double with a 64-bit mantissa; in a 53-bit one the sum would
  // collapse to 0.5 and round to 0.
  const std::pair<long double, int32_t> cases[] = {
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {-0.5L, 0},
      {-1.5L, -2},
      {2.4999L, 2},
      {-2.5001L, -3},
      {409.5L, 410},
      {2147483646.5L, 2147483646},
      {2147483647.6L, INT32_MAX},
      {1e20L, INT32_MAX},
      {-1e20L, INT32_MIN},
      {-2147483648.4L, INT32_MIN},
      // 0.5 plus the smallest step of the 64-bit mantissa is no tie.
      {0.5L + 0x1p-64L, 1},
  };
  for (auto [value, rounded] : cases)
    EXPECT_EQ(nearest(value), rounded) << static_cast<double>(value);
  // NaN is neither above nor below a bound, so clamping cannot settle it: its result is 0.
  EXPECT_EQ(nearest(std::numeric_limits<long double>::quiet_NaN()), 0);
  EXPECT_EQ(nearest(std::numeric_limits<long double>::infinity()), INT32_MAX);
}

TEST(FormatFixedTest, WritesAPointWhateverTheLocaleSays) {
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (german == nullptr) german = std::setlocale(LC_NUMERIC, "de_DE");
  EXPECT_EQ(FormatFixed(1234.5, 1), "1234.5");
  EXPECT_EQ(FormatFixed(3e19, 1), "30000000000000000000.0");
  // The locale belongs to the whole process, so it is restored before the skip returns from the
  // test.
  std::setlocale(LC_NUMERIC, "C");
  if (german == nullptr) GTEST_SKIP() << "no German locale installed to switch to";
}

}  // namespace
}  // namespace sonavel
