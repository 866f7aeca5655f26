#pragma once

#include <vector>

#include "controls/platform.h"

namespace sonavel::test {

// Platform services that only record what was asked of them.
class FakePlatform : public Platform {
 public:
  void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }

  std::vector<int> sleeps;
};

}  // namespace sonavel::test
