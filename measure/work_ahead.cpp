/*
 * Worker threads claim task numbers in ascending order under one mutex, run the tasks outside it
 * and record each outcome, which Wait(i) sleeps for. An exception is caught, kept by task number
 * and rethrown to the waiter.
 */
#include "measure/work_ahead.h"

#include <algorithm>

namespace sonavel {

WorkAhead::WorkAhead(int count, int threads, std::function<void(int)> task)
    : task_(std::move(task)),
      count_(count),
      finished_(static_cast<size_t>(count), 0),
      failures_(static_cast<size_t>(count)) {
  // A count of 3 with 8 threads asked for starts 3; a count of 0 starts none.
  for (int t = 0; t < std::min(std::max(threads, 1), count); ++t)
    threads_.emplace_back(&WorkAhead::Work, this);
}

WorkAhead::~WorkAhead() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  for (std::thread& thread : threads_) thread.join();
}

void WorkAhead::Work() {
  for (;;) {
    int i = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (stop_ || next_ >= count_) return;
      i = next_++;
    }
    std::exception_ptr failure;
    try {
      task_(i);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      failures_[i] = failure;
      finished_[i] = 1;
    }
    done_.notify_all();
  }
}

void WorkAhead::Wait(int i) {
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [&] { return finished_[i] != 0; });
  if (failures_[i]) std::rethrow_exception(failures_[i]);
}

}  // namespace sonavel
