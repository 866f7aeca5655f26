#include <gtest/gtest.h>

#include "controls/radio_group.h"
#include "controls/status_bar.h"

namespace sonavel {
namespace {

TEST(RadioGroupTest, RunsItsHandlerOnlyOnARealChangeFromCodeOrUser) {
  RadioGroup group;
  group.SetItems({"Left", "Right", "Both"});
  int clicks = 0;
  int seen_index = -2;
  group.OnClick = [&] {
    ++clicks;
    seen_index = group.ItemIndex();
  };
  EXPECT_EQ(group.ItemIndex(), -1);

  group.SetItemIndex(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(seen_index, 2);  // the handler sees the new selection
  group.SetItemIndex(2);
  EXPECT_EQ(clicks, 1);

  group.SetEnabled(false);  // disabled groups still follow code
  group.SetItemIndex(0);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(group.ItemIndex(), 0);
}

TEST(RadioGroupTest, ClampsTheSelectionToItsItems) {
  RadioGroup group;
  group.SetItems({"Normal", "Fine"});
  group.SetItemIndex(7);
  EXPECT_EQ(group.ItemIndex(), 1);
  group.SetItemIndex(-5);
  EXPECT_EQ(group.ItemIndex(), -1);
}

TEST(RadioGroupTest, TellsItsViewAboutEveryChangeButNotAboutNoChange) {
  RadioGroup group;
  int changes = 0;
  int repaints = 0;
  group.BindView([&] { ++changes; }, [&] { ++repaints; });
  group.SetItems({"3D", "2D", "1D"});
  group.SetItemIndex(1);
  group.SetEnabled(false);
  group.SetCaption("Graphic Mode");
  EXPECT_EQ(changes, 4);
  group.SetItemIndex(1);
  group.SetEnabled(false);
  group.SetCaption("Graphic Mode");
  EXPECT_EQ(changes, 4);
  group.Repaint();
  EXPECT_EQ(repaints, 1);
}

TEST(StatusBarTest, HasFivePanelsWithWidthsAndTexts) {
  StatusBar bar({300, 125, 125, 75, 50});
  int changes = 0;
  bar.BindView([&] { ++changes; });
  ASSERT_EQ(bar.PanelCount(), 5);
  EXPECT_EQ(bar.PanelWidth(0), 300);
  EXPECT_EQ(bar.PanelWidth(4), 50);
  bar.SetPanelText(1, "44100 Hz Samplerate");
  EXPECT_EQ(bar.PanelText(1), "44100 Hz Samplerate");
  EXPECT_EQ(bar.PanelText(0), "");
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(bar.SetPanelText(5, "x"), std::out_of_range);
}

}  // namespace
}  // namespace sonavel
