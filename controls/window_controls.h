#pragma once

#include "controls/radio_group.h"
#include "controls/status_bar.h"

namespace sonavel {

// The main window's controls that the analysis steps read and write, by the
// names they have in the window. The application layer lays them out, binds
// them to real widgets and attaches the handlers.
struct WindowControls {
  WindowControls();

  StatusBar StatusBar1{{300, 125, 125, 75, 50}};
  RadioGroup KanalRadioGroup;
};

}  // namespace sonavel
