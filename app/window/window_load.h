#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "controls/platform.h"
#include "controls/window_controls.h"
#include "wav/load_result.h"

namespace sonavel {

// A load as the window shows it while it runs: the status texts in panels 1
// to 3, and the channel group settled at the first stored position. Selecting
// "Left" for a recording without a second channel runs the group's click
// handler at once, as a user's click would. A long load shows its progress in
// the gauge and lets the window repaint (when it has a platform to ask).
class WindowLoadObserver : public LoadObserver {
 public:
  explicit WindowLoadObserver(WindowControls& w) : w_(w) {}
  WindowLoadObserver(WindowControls& w, Platform& platform) : w_(w), platform_(&platform) {}

  void StatusText(int panel, const std::string& text) override {
    w_.StatusBar1.SetPanelText(panel, text);
    if (panel >= 0 && panel < static_cast<int>(written_.size())) written_[panel] = true;
  }
  void ChannelsKnown(bool stereo) override {
    if (stereo) {
      w_.KanalRadioGroup.SetEnabled(true);
    } else {
      w_.KanalRadioGroup.SetItemIndex(0);
      w_.KanalRadioGroup.SetEnabled(false);
    }
  }
  void Progress(double done) override {
    // The window repaints from here on: the earlier recording's texts that
    // this load has not replaced yet would read as the new one's.
    if (!showed_progress_)
      for (int panel = 1; panel <= 3; ++panel)
        if (!written_[panel]) w_.StatusBar1.SetPanelText(panel, "");
    w_.Gauge1.SetProgress(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * 100)));
    w_.Gauge1.SetVisible(true);
    showed_progress_ = true;
    if (platform_ != nullptr) platform_->KeepResponsive();
  }

  // Whether this load has written status panel 1, 2 or 3.
  bool Wrote(int panel) const { return written_.at(panel); }
  // Whether it has shown the gauge, which the window hides when the load ends.
  bool ShowedProgress() const { return showed_progress_; }

 private:
  WindowControls& w_;
  Platform* platform_ = nullptr;
  std::array<bool, 4> written_{};
  bool showed_progress_ = false;
};

}  // namespace sonavel
