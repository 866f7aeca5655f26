#pragma once

#include <string>
#include <vector>

#include "controls/control.h"

namespace sonavel {

// A status bar of fixed panels, each with a width in pixels and a text, and
// an extra panel at the right end that is there only while something needs it.
class StatusBar : public Control {
 public:
  explicit StatusBar(const std::vector<int>& panel_widths);

  // The fixed panels, and the extra one while it is there (the last index).
  int PanelCount() const { return static_cast<int>(panels_.size()) + (extra_ ? 1 : 0); }
  int PanelWidth(int panel) const { return At(panel).width; }
  const std::string& PanelText(int panel) const { return At(panel).text; }
  void SetPanelText(int panel, std::string text);

  int FixedPanelCount() const { return static_cast<int>(panels_.size()); }
  bool HasExtraPanel() const { return extra_; }
  // Adds the extra panel, or gives it a new width and text.
  void ShowExtraPanel(int width, std::string text);
  void RemoveExtraPanel();

 private:
  struct Panel {
    int width = 0;
    std::string text;
    bool operator==(const Panel&) const = default;
  };
  const Panel& At(int panel) const;

  std::vector<Panel> panels_;
  bool extra_ = false;
  Panel extra_panel_;
};

}  // namespace sonavel
