#pragma once

#include "controls/control.h"

namespace sonavel {

// A text label: its caption is all it has beyond the common state.
class Label : public Control {};

}  // namespace sonavel
