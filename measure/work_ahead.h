#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sonavel {

// Runs task(0), task(1), ... on a few threads, in that order, while the
// caller takes their results in the same order: the caller's decisions stay
// those of one task after the other, only sooner.
class WorkAhead {
 public:
  WorkAhead(int count, int threads, std::function<void(int)> task);
  ~WorkAhead();  // lets no further task start and waits for those running
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  // Returns once task i has run; rethrows what it threw.
  void Wait(int i);

 private:
  void Work();

  std::function<void(int)> task_;
  int count_;
  std::mutex lock_;
  std::condition_variable done_;
  int next_ = 0;  // the next task to start
  bool stop_ = false;
  std::vector<char> finished_;
  std::vector<std::exception_ptr> failures_;
  std::vector<std::thread> threads_;
};

}  // namespace sonavel
