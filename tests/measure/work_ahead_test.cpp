// Tasks run ahead on threads while their results are taken in order.
#include "measure/work_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace sonavel {
namespace {

TEST(WorkAheadTest, EveryTaskRunsOnceAndIsDoneWhenWaitedFor) {
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    // Atomic because tasks may run on several threads at once, and declared before the WorkAhead
    // so that it outlives the tasks that count in it.
    std::vector<std::atomic<int>> runs(20);
    WorkAhead ahead(20, threads, [&](int i) { ++runs[static_cast<size_t>(i)]; });
    for (int i = 0; i < 20; ++i) {
      ahead.Wait(i);
      EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1);
    }
  }
}

TEST(WorkAheadTest, ATaskThatThrowsThrowsAtItsWait) {
  // The exception of task 1 comes out at Wait(1) alone; the waits before and after it still
  // succeed.
  WorkAhead ahead(3, 2, [](int i) {
    if (i == 1) throw std::runtime_error("task 1");
  });
  EXPECT_NO_THROW(ahead.Wait(0));
  EXPECT_THROW(ahead.Wait(1), std::runtime_error);
  EXPECT_NO_THROW(ahead.Wait(2));
}

}  // namespace
}  // namespace sonavel
