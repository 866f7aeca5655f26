#include "controls/window_controls.h"

namespace sonavel {

WindowControls::WindowControls() {
  StatusBar1.SetPanelText(0, "no file");
  KanalRadioGroup.SetItems({"Left", "Right", "Both"});
  KanalRadioGroup.SetItemIndex(0);
  GrafikRadio.SetItems({"3D", "2D", "1D"});
  GenauRadioGroup.SetItems({"Normal", "Fine"});
  GenauRadioGroup.SetItemIndex(0);
  PCheckbox.SetCaption("IQ-Phase");
  CFARCheckBox.SetCaption("const. PPL");
  CFARCheckBox.SetChecked(true);
  LimTrackBar.SetRange(0, 30);
  LimTrackBar.SetSteps(5, 2);
  LimTrackBar.SetPosition(20);
  LimLabel.SetCaption("LimLabel");
  CFARTrackBar.SetRange(5, 50);
  CFARTrackBar.SetSteps(1, 2);
  CFARTrackBar.SetPosition(20);
  CFARLabel.SetCaption("CFARLabel");
  TrackBar1.SetRange(7, 10);
  TrackBar1.SetSteps(1, 1);
  TrackBar1.SetPosition(7);
  FFTLabel.SetCaption("FFTLabel");
  Label1.SetCaption("Speed: ?");
  Image1.SetSize(615, 271);
  DegreesC.SetCaption("0");
}

}  // namespace sonavel
