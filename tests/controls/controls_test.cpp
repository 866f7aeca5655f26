#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "controls/status_bar.h"
#include "controls/track_bar.h"
#include "controls/window_controls.h"
#include "state/analysis_state.h"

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

TEST(StatusBarTest, HasAnExtraPanelAtTheRightOnlyWhileItIsShown) {
  StatusBar bar({300, 125, 125, 75, 50});
  int changes = 0;
  bar.BindView([&] { ++changes; });
  bar.RemoveExtraPanel();  // none to remove
  EXPECT_EQ(changes, 0);

  bar.ShowExtraPanel(120, "Part from 0.0 s");
  ASSERT_EQ(bar.PanelCount(), 6);
  EXPECT_EQ(bar.FixedPanelCount(), 5);
  EXPECT_TRUE(bar.HasExtraPanel());
  EXPECT_EQ(bar.PanelWidth(5), 120);
  EXPECT_EQ(bar.PanelText(5), "Part from 0.0 s");
  EXPECT_EQ(changes, 1);
  bar.ShowExtraPanel(120, "Part from 0.0 s");  // the same: no change
  EXPECT_EQ(changes, 1);
  bar.SetPanelText(5, "Part from 42.0 s");
  EXPECT_EQ(bar.PanelText(5), "Part from 42.0 s");
  EXPECT_EQ(changes, 2);
  bar.SetPanelText(4, "1024 Filter");  // the fixed panels keep their own texts
  EXPECT_EQ(bar.PanelText(4), "1024 Filter");
  EXPECT_EQ(bar.PanelText(5), "Part from 42.0 s");

  bar.RemoveExtraPanel();
  EXPECT_EQ(bar.PanelCount(), 5);
  EXPECT_FALSE(bar.HasExtraPanel());
  EXPECT_EQ(changes, 4);
  EXPECT_THROW(bar.PanelText(5), std::out_of_range);
  EXPECT_THROW(bar.SetPanelText(5, "x"), std::out_of_range);
  bar.ShowExtraPanel(90, "Teil ab 1.0 s");  // comes back with its new text only
  EXPECT_EQ(bar.PanelWidth(5), 90);
  EXPECT_EQ(bar.PanelText(5), "Teil ab 1.0 s");
}

TEST(CheckBoxTest, RunsItsHandlerOnlyOnARealChange) {
  CheckBox box;
  int clicks = 0;
  box.OnClick = [&] { ++clicks; };
  box.SetChecked(false);
  EXPECT_EQ(clicks, 0);
  box.SetChecked(true);
  box.SetChecked(true);
  EXPECT_EQ(clicks, 1);
  box.SetChecked(false);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box.Checked());
}

TEST(TrackBarTest, KeepsItsPositionInRangeAndRunsItsHandlerOnlyOnARealChange) {
  TrackBar bar;
  std::vector<int> seen;
  bar.OnChange = [&] { seen.push_back(bar.Position()); };
  bar.SetRange(7, 10);  // moves the position from 0 into the range
  bar.SetPosition(10);
  bar.SetPosition(10);
  bar.SetPosition(99);
  bar.SetPosition(-4);
  EXPECT_EQ(seen, (std::vector<int>{7, 10, 7}));
}

TEST(SpinEditTest, StepsInsideItsRangeAndRunsItsHandlerOnlyOnARealChange) {
  SpinEdit spin;
  std::vector<int> seen;
  spin.OnChange = [&] { seen.push_back(spin.Value()); };
  spin.SetRange(-20, 40);
  spin.SetValue(15);
  spin.SetValue(15);
  spin.SetValue(99);
  spin.SetRange(0, 30);  // the value follows a narrower range
  EXPECT_EQ(seen, (std::vector<int>{15, 40, 30}));
}

// Start-up sets the view, the FFT size and the detector from code and relies
// on each setting running its control's handler, which happens only on a real
// change: a start value equal to what start-up sets would leave the FFT label,
// the filter count and the detector's group boxes unset.
TEST(WindowControlsTest, StartValuesLetStartUpRunEveryHandlerItReliesOn) {
  WindowControls w;
  std::vector<std::string> ran;
  w.GrafikRadio.OnClick = [&] {
    ran.push_back("view " + std::to_string(w.GrafikRadio.ItemIndex()));
  };
  w.TrackBar1.OnChange = [&] { ran.push_back("fft " + std::to_string(w.TrackBar1.Position())); };
  w.CFARCheckBox.OnClick = [&] {
    ran.push_back(std::string("adaptive ") + (w.CFARCheckBox.Checked() ? "on" : "off"));
  };
  w.GrafikRadio.SetItemIndex(1);
  w.TrackBar1.SetPosition(10);
  w.CFARCheckBox.SetChecked(false);
  w.CFARCheckBox.SetChecked(true);
  EXPECT_EQ(ran, (std::vector<std::string>{"view 1", "fft 10", "adaptive off", "adaptive on"}));
}

// What the detector reads from its track bars starts as the analysis state's
// own threshold, and every bar takes exactly its range: a drag past an end
// stops there, and the handler sees each end once.
TEST(WindowControlsTest, TheTrackBarsStartInsideTheirRangesWhereTheStateStarts) {
  WindowControls w;
  EXPECT_EQ(w.LimTrackBar.Position(), NewAnalysisState()->DetectLimit);
  struct Case {
    const char* name;
    TrackBar& bar;
    int min, max, start, line, page;
  };
  const Case cases[] = {
      {"LimTrackBar", w.LimTrackBar, 0, 30, 20, 5, 2},
      {"CFARTrackBar", w.CFARTrackBar, 5, 50, 20, 1, 2},
      {"TrackBar1", w.TrackBar1, 7, 10, 7, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bar.Position(), c.start);
    EXPECT_EQ(c.bar.LineSize(), c.line);
    EXPECT_EQ(c.bar.PageSize(), c.page);
    std::vector<int> seen;
    c.bar.OnChange = [&] { seen.push_back(c.bar.Position()); };
    for (int position : {c.max + 100, c.max, c.min - 100, c.min}) c.bar.SetPosition(position);
    EXPECT_EQ(seen, (std::vector<int>{c.max, c.min}));
  }
}

// Until a handler writes them, the window shows the texts it starts with.
TEST(WindowControlsTest, ShowTheirStartTextsUntilAHandlerWritesThem) {
  WindowControls w;
  EXPECT_EQ(w.StatusBar1.PanelText(0), "no file");
  EXPECT_EQ(w.KanalRadioGroup.ItemIndex(), 0);
  EXPECT_EQ(w.GrafikRadio.ItemIndex(), -1);
  EXPECT_EQ(w.GenauRadioGroup.ItemIndex(), 0);
  EXPECT_FALSE(w.PCheckbox.Checked());
  EXPECT_EQ(w.Label1.Caption(), "Speed: ?");
  EXPECT_EQ(w.LimLabel.Caption(), "LimLabel");
  EXPECT_EQ(w.CFARLabel.Caption(), "CFARLabel");
  EXPECT_EQ(w.FFTLabel.Caption(), "FFTLabel");
}

}  // namespace
}  // namespace sonavel
