#pragma once

#include <string>
#include <vector>

#include "controls/control.h"

namespace sonavel {

// What a line of the result panel is, which sets how it shows.
enum class PanelRole {
  Heading,  // what follows: the measured speed, the two-click reading
  Speed,    // the number to take, large
  Detail,   // its interval, temperature, closest approach
  Warning,  // what may make it less sure, in words
  Refusal,  // why there is no measurement
  Aside,    // the two-click reading and its caveat, small
};

struct PanelLine {
  PanelRole role = PanelRole::Detail;
  std::string text;
  bool operator==(const PanelLine&) const = default;
};

// The panel beside the picture that says which number to trust: the
// automatic measurement first, the two-click reading after it. The window
// places it against the picture's right edge; it holds only the lines.
class ResultPanel : public Control {
 public:
  const std::vector<PanelLine>& Lines() const { return lines_; }
  void SetLines(std::vector<PanelLine> lines) { SetAndNotify(lines_, std::move(lines)); }

 private:
  std::vector<PanelLine> lines_;
};

}  // namespace sonavel
