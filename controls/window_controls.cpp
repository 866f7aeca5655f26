/*
 * Gives the main window's controls their start state and finds them by name. The constructor runs
 * before handlers can be attached, so its changes run no OnClick or OnChange. Find searches the
 * list that All builds, so a control left out of All cannot be found.
 */
#include "controls/window_controls.h"

namespace sonavel {

WindowControls::WindowControls() {
  StatusBar1.SetPanelText(0, "no file");
  KanalRadioGroup.SetItems({"Left", "Right", "Both"});
  // The items must be set first: with an empty list, index 0 would be clamped to -1.
  KanalRadioGroup.SetItemIndex(0);
  // No index is set, so the selection stays at -1 and the first choice of an item, even item 0,
  // runs OnClick.
  GrafikRadio.SetItems({"3D", "2D", "1D"});
  GenauRadioGroup.SetItems({"Normal", "Fine"});
  GenauRadioGroup.SetItemIndex(0);
  PCheckbox.SetCaption("IQ-Phase");
  CFARCheckBox.SetCaption("const. PPL");
  CFARCheckBox.SetChecked(true);
  LimTrackBar.SetRange(0, 30);
  LimTrackBar.SetSteps(5, 2);
  // In tenths: 20 is a threshold of 2.0 in a range of 0.0 to 3.0.
  LimTrackBar.SetPosition(20);
  LimLabel.SetCaption("LimLabel");
  CFARTrackBar.SetRange(5, 50);
  CFARTrackBar.SetSteps(1, 2);
  CFARTrackBar.SetPosition(20);
  CFARLabel.SetCaption("CFARLabel");
  // The exponents 7 to 10 give FFT sizes of 128 to 1024. The range already lifts the initial 0 to
  // 7.
  TrackBar1.SetRange(7, 10);
  TrackBar1.SetSteps(1, 1);
  TrackBar1.SetPosition(7);
  FFTLabel.SetCaption("FFTLabel");
  Label1.SetCaption("Speed: ?");
  Image1.SetSize(615, 271);
  DegreesC.SetCaption("0");
  // Click does nothing on a disabled button, so these stay inert until they are enabled.
  ToolButton2.SetEnabled(false);
  ToolButton3.SetEnabled(false);
  ToolButton4.SetEnabled(false);
  MeasureButton.SetEnabled(false);
  SaveResultsButton.SetEnabled(false);  // until a pass has been measured
  IntensityButton.SetEnabled(false);
  IntensityImage.SetVisible(false);
  IntensityTimer.SetInterval(50);
  ListenImage.SetVisible(false);
  ListenTable.SetVisible(false);
  ListenTimer.SetInterval(200);
  MeasureTimer.SetInterval(50);
  Timer1.SetInterval(250);
  // The other timers get only an interval here; their Tick does nothing until SetRunning(true).
  Timer1.SetRunning(true);
}

// The pointers lead to members of this object, so they must not outlive it.
std::vector<NamedControl> WindowControls::All() {
  return {
      {"Window", &Window},
      {"ToolButton1", &ToolButton1},
      {"ToolButton2", &ToolButton2},
      {"ToolButton3", &ToolButton3},
      {"ToolButton4", &ToolButton4},
      {"MeasureButton", &MeasureButton},
      {"SaveResultsButton", &SaveResultsButton},
      {"IntensityButton", &IntensityButton},
      {"ListenButton", &ListenButton},
      {"ToolButton8", &ToolButton8},
      {"ToolButton5", &ToolButton5},
      {"StatusBar1", &StatusBar1},
      {"KanalRadioGroup", &KanalRadioGroup},
      {"GrafikRadio", &GrafikRadio},
      {"GenauRadioGroup", &GenauRadioGroup},
      {"PCheckbox", &PCheckbox},
      {"CFARCheckBox", &CFARCheckBox},
      {"GroupBox1", &GroupBox1},
      {"LimTrackBar", &LimTrackBar},
      {"LimLabel", &LimLabel},
      {"GroupBox2", &GroupBox2},
      {"CFARTrackBar", &CFARTrackBar},
      {"CFARLabel", &CFARLabel},
      {"GroupBox3", &GroupBox3},
      {"TrackBar1", &TrackBar1},
      {"FFTLabel", &FFTLabel},
      {"Label1", &Label1},
      {"Gauge1", &Gauge1},
      {"Image1", &Image1},
      {"lblInfo", &lblInfo},
      {"Label2", &Label2},
      {"SpinEdit1", &SpinEdit1},
      {"DegreesC", &DegreesC},
      {"lblMeasured", &lblMeasured},
      {"lblReadout", &lblReadout},
      {"lblSnapped", &lblSnapped},
      {"AnnotateCheckBox", &AnnotateCheckBox},
      {"Timer1", &Timer1},
  };
}

Control* WindowControls::Find(std::string_view name) {
  // The list is a temporary, but the pointer returned from it leads to a member and stays valid
  // after the loop.
  for (const NamedControl& n : All())
    if (n.name == name) return n.control;
  return nullptr;
}

}  // namespace sonavel
