#include "controls/window_controls.h"

namespace sonavel {

WindowControls::WindowControls() {
  StatusBar1.SetPanelText(0, "no file");
  KanalRadioGroup.SetItems({"Left", "Right", "Both"});
  KanalRadioGroup.SetItemIndex(0);
}

}  // namespace sonavel
