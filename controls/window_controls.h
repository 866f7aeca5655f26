#pragma once

#include <string_view>
#include <vector>

#include "controls/check_box.h"
#include "controls/form.h"
#include "controls/gauge.h"
#include "controls/image.h"
#include "controls/label.h"
#include "controls/overview_strip.h"
#include "controls/picture_axis.h"
#include "controls/radio_group.h"
#include "controls/result_panel.h"
#include "controls/spin_edit.h"
#include "controls/status_bar.h"
#include "controls/text_table.h"
#include "controls/timer.h"
#include "controls/tool_button.h"
#include "controls/track_bar.h"

namespace sonavel {

struct NamedControl {
  std::string_view name;
  Control* control;
};

// The main window and its controls, by the names they have in the window,
// with their ranges and start values. The application lays them out with the
// edition's texts, binds them to real widgets and attaches the handlers.
struct WindowControls {
  WindowControls();

  // Every control with its name, the window first.
  std::vector<NamedControl> All();
  // The control of that name, or nullptr.
  Control* Find(std::string_view name);

  Form Window;
  ToolButton ToolButton1;        // open
  ToolButton ToolButton2;        // play
  ToolButton ToolButton3;        // refresh
  ToolButton ToolButton4;        // print, where the edition has it
  ToolButton MeasureButton;      // the automatic measurement; cancels it while it runs
  ToolButton SaveResultsButton;  // the session's passes as a CSV or JSON file
  ToggleButton IntensityButton;  // the intensity view in place of the picture
  ToggleButton ListenButton;     // listening to a sound input, down while it listens
  ToolButton ToolButton8;        // about
  ToolButton ToolButton5;        // exit
  StatusBar StatusBar1{{300, 125, 125, 75, 50}};
  RadioGroup KanalRadioGroup;
  RadioGroup GrafikRadio;
  RadioGroup GenauRadioGroup;  // accuracy: 0 Normal, 1 Fine
  CheckBox PCheckbox;          // "IQ-Phase"
  CheckBox CFARCheckBox;       // "const. PPL": the adaptive line detector
  GroupBox GroupBox1;          // the fixed threshold
  TrackBar LimTrackBar;        // fixed detector threshold in tenths
  Label LimLabel;
  GroupBox GroupBox2;     // the adaptive detector
  TrackBar CFARTrackBar;  // points per line of the adaptive detector
  Label CFARLabel;
  GroupBox GroupBox3;  // the FFT size
  TrackBar TrackBar1;  // log2 of the FFT size
  Label FFTLabel;
  Label Label1;  // the speed
  Gauge Gauge1;
  Image Image1;
  Label lblInfo;              // how to measure, where the edition has it
  Label Label2;               // "Air Temp"
  SpinEdit SpinEdit1;         // air temperature
  Label DegreesC;             // the temperature in degrees Celsius, where the edition shows it
  CopyableLabel lblMeasured;  // the automatic measurement's result
  Label lblReadout;           // frequency and time under the pointer
  Label lblSnapped;           // the speed from the snapped lines, beside the speed label
  CheckBox AnnotateCheckBox;  // saved and copied pictures carry scales, file and result
  Timer Timer1;
  // Polls the automatic measurement's worker while it runs. Not in All().
  Timer MeasureTimer;
  // Below the window's content, only while a recording is longer than the
  // store. Not in All(): the layout tables and the scaling leave it alone.
  OverviewStrip Overview;
  // The scales around the picture: frequencies under it, times beside it.
  // Not in All(): the window places them against the picture.
  PictureAxis FrequencyAxis;
  PictureAxis TimeAxis;
  // The results worth taking, beside the picture. Not in All(): the view
  // places it against the picture, widening the window by its width.
  ResultPanel Results;
  // Under the temperature field: why a typed value was not taken. Not in
  // All(): the view places it under the field.
  Label lblTemperatureNote;
  // The intensity view, in the picture's place while it shows, and the poll
  // of its spectrogram's worker. Not in All(): they follow the picture.
  Image IntensityImage;
  Timer IntensityTimer;
  // While listening: the sound of the last seconds in the picture's place,
  // the passes heard in the result panel's place, and the poll of the
  // listening thread. Not in All(): they follow the picture and the panel.
  Image ListenImage;
  TextTable ListenTable;
  Timer ListenTimer;
};

}  // namespace sonavel
