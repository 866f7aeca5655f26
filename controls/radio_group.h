#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/control.h"

namespace sonavel {

// A group of radio buttons. Selecting an item from code runs OnClick exactly as
// the user's click does, and only when the selection really changes; the
// window's start-up and the WAV reader rely on that rule.
class RadioGroup : public Control {
 public:
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);

  int ItemIndex() const { return item_index_; }  // -1: nothing selected
  // Out-of-range values are clamped to -1 .. item count - 1.
  void SetItemIndex(int index);

  std::function<void()> OnClick;

 private:
  std::vector<std::string> items_;
  int item_index_ = -1;
};

}  // namespace sonavel
