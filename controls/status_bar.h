#pragma once

#include <string>
#include <vector>

#include "controls/control.h"

namespace sonavel {

// A status bar of fixed panels, each with a width in pixels and a text.
class StatusBar : public Control {
 public:
  explicit StatusBar(const std::vector<int>& panel_widths);

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  int PanelWidth(int panel) const { return panels_.at(panel).width; }
  const std::string& PanelText(int panel) const { return panels_.at(panel).text; }
  void SetPanelText(int panel, std::string text);

 private:
  struct Panel {
    int width = 0;
    std::string text;
  };
  std::vector<Panel> panels_;
};

}  // namespace sonavel
