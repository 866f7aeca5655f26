#pragma once

#include "controls/check_box.h"
#include "controls/gauge.h"
#include "controls/image.h"
#include "controls/label.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "controls/status_bar.h"
#include "controls/track_bar.h"

namespace sonavel {

// The main window's controls that the analysis steps read and write, by the
// names they have in the window, with their ranges and start values. The
// application layer sets the edition's texts, binds them to real widgets and
// attaches the handlers.
struct WindowControls {
  WindowControls();

  StatusBar StatusBar1{{300, 125, 125, 75, 50}};
  RadioGroup KanalRadioGroup;
  RadioGroup GrafikRadio;
  RadioGroup GenauRadioGroup;  // accuracy: 0 Normal, 1 Fine
  CheckBox PCheckbox;          // "IQ-Phase"
  CheckBox CFARCheckBox;       // "const. PPL": the adaptive line detector
  TrackBar LimTrackBar;        // fixed detector threshold in tenths
  Label LimLabel;
  TrackBar CFARTrackBar;  // points per line of the adaptive detector
  Label CFARLabel;
  TrackBar TrackBar1;  // log2 of the FFT size
  Label FFTLabel;
  Label Label1;  // the speed
  Gauge Gauge1;
  Image Image1;
  SpinEdit SpinEdit1;  // air temperature
  Label DegreesC;      // the temperature in degrees Celsius, where the edition shows it
};

}  // namespace sonavel
