// The table of passes: what a copy of its rows gives.
#include "controls/text_table.h"

#include <gtest/gtest.h>

namespace sonavel {
namespace {

TEST(TextTableTest, ACopyHoldsTheHeadingAndTheSelectedRowsInTheTablesOrder) {
  TextTable table;
  table.SetCopyHeading("time_of_day,speed_kmh");
  table.AddRow({{"10:00:01", "150.0 km/h"}, "10:00:01,150.0"});
  // This copy text already ends in a newline; the copy must not add a second one.
  table.AddRow({{"10:01:07", "refused"}, "10:01:07,\n", "", true});
  table.AddRow({{"10:02:30", "121.5 km/h"}, "10:02:30,121.5"});
  const struct {
    std::vector<int> selected;
    std::string copy;
  } cases[] = {
      {{2, 0}, "time_of_day,speed_kmh\n10:00:01,150.0\n10:02:30,121.5\n"},
      {{1, 1}, "time_of_day,speed_kmh\n10:01:07,\n"},
      {{-1, 3}, ""},  // no such rows
      {{}, ""},
  };
  // Selecting 2 before 0 still copies row 0 first, and a row selected twice appears once. With no
  // valid row left, the heading is dropped too.
  for (const auto& c : cases) EXPECT_EQ(table.CopyText(c.selected), c.copy);
  table.Clear();
  EXPECT_TRUE(table.Rows().empty());
  EXPECT_EQ(table.CopyText({0}), "");
}

}  // namespace
}  // namespace sonavel
