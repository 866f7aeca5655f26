#pragma once

#include <optional>
#include <vector>

#include "app/measure_text.h"
#include "app/window/two_click_reading.h"
#include "controls/edition.h"
#include "controls/result_panel.h"
#include "measure/flyby_measurement.h"

namespace sonavel {

// What the result panel shows.
struct PanelState {
  const Measurement* measurement = nullptr;  // the last result of the recording, if any
  bool measuring = false;
  // The two clicks' reading, once both snapped to a line; `no_line` when a
  // click found none.
  std::optional<TwoClickReading> hand;
  bool hand_no_line = false;
  ShownSpan shown;  // the part of the recording the picture shows
};

// The panel's lines in the edition's words: each pass's speed large, its
// interval, the temperature it used (marked when assumed), its closest
// approach and its warnings; or why there is none; then the two-click
// reading, labelled as what it is.
std::vector<PanelLine> ResultPanelLines(const PanelState& state, const Edition& edition);

}  // namespace sonavel
