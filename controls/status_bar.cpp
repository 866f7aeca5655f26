/*
 * Addresses the fixed panels by their index and the extra panel by the index just after them,
 * which is valid only while that panel is there.
 */
#include "controls/status_bar.h"

#include <utility>

namespace sonavel {

StatusBar::StatusBar(const std::vector<int>& panel_widths) {
  for (int width : panel_widths) panels_.push_back({width, {}});
}

const StatusBar::Panel& StatusBar::At(int panel) const {
  // With five fixed panels the extra one is index 5; once it is removed, at(5) throws
  // std::out_of_range.
  if (extra_ && panel == FixedPanelCount()) return extra_panel_;
  return panels_.at(panel);
}

void StatusBar::SetPanelText(int panel, std::string text) {
  if (extra_ && panel == FixedPanelCount()) {
    SetAndNotify(extra_panel_.text, std::move(text));
    return;
  }
  SetAndNotify(panels_.at(panel).text, std::move(text));
}

void StatusBar::ShowExtraPanel(int width, std::string text) {
  Panel wanted{width, std::move(text)};
  if (extra_ && extra_panel_ == wanted) return;
  extra_ = true;
  extra_panel_ = std::move(wanted);
  NotifyView();
}

void StatusBar::RemoveExtraPanel() {
  if (!extra_) return;
  extra_ = false;
  extra_panel_ = {};
  NotifyView();
}

}  // namespace sonavel
