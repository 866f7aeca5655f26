/*
 * Builds the text for copying selected rows, tolerating duplicate and out-of-range indices.
 */
#include "controls/text_table.h"

#include <algorithm>

namespace sonavel {

namespace {
void AddLine(std::string& text, const std::string& line) {
  if (line.empty()) return;
  text += line;
  if (line.back() != '\n') text += '\n';
}
}  // namespace

std::string TextTable::CopyText(std::vector<int> selected) const {
  std::sort(selected.begin(), selected.end());
  // unique drops only neighbouring duplicates, so it needs the sort: {2, 0, 2} becomes {0, 2}.
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  std::string text;
  for (int i : selected) {
    if (i < 0 || i >= static_cast<int>(rows_.size())) continue;
    // The heading waits for a valid row, so a selection without one gives an empty string.
    if (text.empty()) AddLine(text, copy_heading_);
    AddLine(text, rows_[static_cast<size_t>(i)].copy);
  }
  return text;
}

}  // namespace sonavel
