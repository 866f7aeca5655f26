// The memory budget the files of `sonavel-cli measure` share: work starts when
// it fits beside what runs, work larger than the budget runs alone, and work
// starts in the order it asked.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/memory_budget.h"

namespace sonavel::cli {
namespace {

TEST(MemoryBudgetTest, WorkStartsBesideWhatRunsOnlyWhenItFits) {
  struct Case {
    const char* name;
    uint64_t first, second;  // of a budget of 100
    bool together;
  };
  const Case cases[] = {
      {"both fit", 60, 40, true},
      {"the second does not fit beside the first", 60, 50, false},
      {"the first alone is larger than the budget", 150, 10, false},
      {"the second alone is larger than the budget", 10, 150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBudget budget(100);
    budget.Take(c.first);  // nothing runs: it starts whatever its size
    std::atomic<bool> started{false};
    std::thread second([&] {
      budget.Take(c.second);
      started = true;
    });
    while (!started && budget.Waiting() == 0) std::this_thread::yield();
    EXPECT_EQ(started, c.together);
    budget.Give(c.first);
    second.join();
    EXPECT_TRUE(started);
    budget.Give(c.second);
  }
}

TEST(MemoryBudgetTest, SmallWorkDoesNotPassLargeWorkThatAskedFirst) {
  MemoryBudget budget(100);
  budget.Take(60);
  std::mutex lock;
  std::vector<uint64_t> order;
  // Each piece records that it ran while it still holds its memory: the
  // small one cannot fit beside the large one, so it can run only after the
  // large one has recorded and given back.
  auto run = [&](uint64_t bytes) {
    budget.Take(bytes);
    {
      const std::lock_guard<std::mutex> hold(lock);
      order.push_back(bytes);
    }
    budget.Give(bytes);
  };
  std::thread large(run, 95);  // does not fit beside the 60
  while (budget.Waiting() < 1) std::this_thread::yield();
  std::thread small(run, 10);  // would fit beside the 60, but asked later
  auto small_ran = [&] {
    const std::lock_guard<std::mutex> hold(lock);
    return !order.empty();
  };
  while (!small_ran() && budget.Waiting() < 2) std::this_thread::yield();
  EXPECT_FALSE(small_ran());
  budget.Give(60);
  large.join();
  small.join();
  EXPECT_EQ(order, (std::vector<uint64_t>{95, 10}));
}

TEST(MemoryBudgetTest, WorkRunningAtOnceNeverHoldsMoreThanTheBudget) {
  // As `measure` uses it: workers take the next piece, hold its memory while it runs.
  const std::vector<uint64_t> pieces = {30, 80, 10, 120, 45,  45, 5,  70, 100, 20,
                                        60, 35, 90, 15,  150, 25, 50, 50, 40,  65};
  MemoryBudget budget(100);
  std::atomic<size_t> next{0};
  std::mutex lock;
  uint64_t running_bytes = 0;
  int running = 0;
  std::vector<std::string> faults;
  auto work = [&] {
    for (size_t i = next++; i < pieces.size(); i = next++) {
      const HeldMemory held(budget, pieces[i]);
      {
        const std::lock_guard<std::mutex> hold(lock);
        running_bytes += pieces[i];
        ++running;
        if (running > 1 && running_bytes > budget.Bytes())
          faults.push_back(std::to_string(running) + " pieces hold " +
                           std::to_string(running_bytes));
      }
      for (int spin = 0; spin < 1000; ++spin) std::this_thread::yield();
      const std::lock_guard<std::mutex> hold(lock);
      running_bytes -= pieces[i];
      --running;
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(budget.Waiting(), 0);
}

}  // namespace
}  // namespace sonavel::cli
