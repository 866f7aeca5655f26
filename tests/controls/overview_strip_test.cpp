/*
 * Checks the strip that shows a whole recording in a few columns: levels become bar heights on a
 * dB scale, and columns and frames are converted into each other. The conversion needs both a
 * recording length and a width, so a press before both are set asks for nothing. Afterwards
 * presses and drags reach OnMove as frames, and changes of state reach the bound view.
 */
#include "controls/overview_strip.h"

#include <gtest/gtest.h>

#include <vector>

namespace sonavel {
namespace {

TEST(OverviewBarsTest, ShowsTheLoudestLevelUnderEachColumnOnADbScale) {
  struct Case {
    const char* name;
    std::vector<float> levels;
    int columns;
    std::vector<float> bars;
  };
  // A bar is 1 + dB / 60, held between 0 and 1: a level of 0.01 is -40 dB and gives 1/3, and 2.0
  // is about +6 dB and stops at 1.
  const Case cases[] = {
      {"full scale fills the bar", {1.0f}, 1, {1.0f}},
      {"-20 dB is two thirds of 60 dB", {0.1f}, 1, {2.0f / 3.0f}},
      {"-60 dB and below show nothing", {0.001f, 0.0001f}, 2, {0.0f, 0.0f}},
      {"silence and beyond full scale", {0.0f, 2.0f}, 2, {0.0f, 1.0f}},
      {"the loudest of a column's levels",
       {0.001f, 0.1f, 0.01f, 0.01f},
       2,
       {2.0f / 3.0f, 1.0f / 3.0f}},
      {"columns narrower than a level repeat it",
       {1.0f, 0.1f},
       4,
       {1.0f, 1.0f, 2.0f / 3.0f, 2.0f / 3.0f}},
      {"a column for every level", {0.1f, 1.0f, 0.01f}, 3, {2.0f / 3.0f, 1.0f, 1.0f / 3.0f}},
      {"no levels: empty bars", {}, 3, {0.0f, 0.0f, 0.0f}},
      {"no columns", {1.0f}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> bars = OverviewBars(c.levels, c.columns);
    ASSERT_EQ(bars.size(), c.bars.size());
    for (size_t i = 0; i < bars.size(); ++i) EXPECT_NEAR(bars[i], c.bars[i], 1e-6) << i;
  }
}

TEST(OverviewStripTest, MapsColumnsToFramesAndBack) {
  OverviewStrip strip;
  strip.SetRecording({}, 1000);
  strip.SetSize(10, 40);  // 100 frames a column
  struct Case {
    int x;
    int64_t frame_at;  // the middle of the column
  };
  // Column 3 covers frames 300 to 399, so its middle is 350; a pointer outside the strip counts as
  // the nearest column.
  const Case columns[] = {{0, 50}, {3, 350}, {9, 950}, {-4, 50}, {25, 950}};
  for (const Case& c : columns) EXPECT_EQ(strip.FrameAtX(c.x), c.frame_at) << c.x;
  struct Place {
    int64_t frame;
    int x;
  };
  // Frame 1000, the end of the recording, maps to x 10, one past the last column; frames beyond
  // either end are clamped.
  const Place frames[] = {{0, 0}, {99, 0}, {100, 1}, {999, 9}, {1000, 10}, {-7, 0}, {5000, 10}};
  for (const Place& p : frames) EXPECT_EQ(strip.XOfFrame(p.frame), p.x) << p.frame;

  // A recording of more frames than int64_t holds times the width.
  strip.SetRecording({}, int64_t{1} << 62);
  strip.SetSize(1600, 40);
  // Multiplying 2^61 by 1600 would overflow int64_t, yet the result must still be exact.
  EXPECT_EQ(strip.XOfFrame((int64_t{1} << 62) / 2), 800);
  EXPECT_EQ(strip.XOfFrame(strip.FrameAtX(1599)), 1599);
  EXPECT_EQ(strip.XOfFrame(strip.FrameAtX(0)), 0);
}

TEST(OverviewStripTest, APressOrDragAsksForTheFrameUnderThePointer) {
  OverviewStrip strip;
  std::vector<std::pair<int64_t, bool>> moves;
  strip.OnMove = [&](int64_t centre, bool settled) { moves.emplace_back(centre, settled); };
  strip.Press(3);  // no recording yet
  strip.SetRecording({0.5f}, 1000);
  strip.Press(3);  // no width yet
  EXPECT_TRUE(moves.empty());
  strip.SetSize(10, 40);
  strip.Press(3);
  strip.Drag(7);
  strip.Drag(-1);
  // Column 7 gives 750 and -1 is held to column 0, giving 50. The flag is true for the press and
  // false for the drags.
  EXPECT_EQ(moves, (std::vector<std::pair<int64_t, bool>>{{350, true}, {750, false}, {50, false}}));
}

TEST(OverviewStripTest, TellsItsViewOfANewPartOnlyWhenItChanged) {
  OverviewStrip strip;
  EXPECT_FALSE(strip.Visible());  // until a recording needs it
  int changes = 0;
  strip.BindView([&] { ++changes; });
  strip.SetPart(0, 700000);
  strip.SetPart(0, 700000);
  EXPECT_EQ(changes, 1);
  strip.SetPart(5, 700000);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(strip.PartStart(), 5);
  EXPECT_EQ(strip.PartFrames(), 700000);
  // Levels and length arrive together and count as one change.
  strip.SetRecording({0.1f, 0.2f}, 2048);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(strip.Levels(), (std::vector<float>{0.1f, 0.2f}));
  EXPECT_EQ(strip.RecordingFrames(), 2048);
}

}  // namespace
}  // namespace sonavel
