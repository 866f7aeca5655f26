#include "controls/status_bar.h"

#include <utility>

namespace sonavel {

StatusBar::StatusBar(const std::vector<int>& panel_widths) {
  for (int width : panel_widths) panels_.push_back({width, {}});
}

void StatusBar::SetPanelText(int panel, std::string text) {
  SetAndNotify(panels_.at(panel).text, std::move(text));
}

}  // namespace sonavel
