/*
 * Keeps the selected index valid for a replaceable list of items; index -1 means that nothing is
 * selected.
 */
#include "controls/radio_group.h"

#include <algorithm>

namespace sonavel {

void RadioGroup::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // Cutting three items to one turns index 2 into 0 without running OnClick.
  item_index_ = std::min(item_index_, static_cast<int>(items_.size()) - 1);
  NotifyView();
}

void RadioGroup::SetItemIndex(int index) {
  index = std::clamp(index, -1, static_cast<int>(items_.size()) - 1);
  if (index == item_index_) return;
  item_index_ = index;
  NotifyView();
  if (OnClick) OnClick();
}

}  // namespace sonavel
