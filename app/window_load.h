#pragma once

#include "controls/window_controls.h"
#include "wav/load_result.h"

namespace sonavel {

// A load as the window shows it while it runs: the status texts in panels 1
// to 3, and the channel group settled at the first stored position. Selecting
// "Left" for a recording without a second channel runs the group's click
// handler at once, as a user's click would.
class WindowLoadObserver : public LoadObserver {
 public:
  explicit WindowLoadObserver(WindowControls& w) : w_(w) {}

  void StatusText(int panel, const std::string& text) override {
    w_.StatusBar1.SetPanelText(panel, text);
  }
  void ChannelsKnown(bool stereo) override {
    if (stereo) {
      w_.KanalRadioGroup.SetEnabled(true);
    } else {
      w_.KanalRadioGroup.SetItemIndex(0);
      w_.KanalRadioGroup.SetEnabled(false);
    }
  }

 private:
  WindowControls& w_;
};

}  // namespace sonavel
