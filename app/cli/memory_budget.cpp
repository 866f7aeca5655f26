/*
 * Admits pieces of work in ticket order, with all counts guarded by one mutex.
 */
#include "app/cli/memory_budget.h"

namespace sonavel::cli {

void MemoryBudget::Take(uint64_t bytes) {
  std::unique_lock<std::mutex> hold(lock_);
  const uint64_t ticket = next_ticket_++;
  ++waiting_;
  changed_.wait(hold, [&] {
    // The second comparison also stops a huge request whose sum with held_ wraps round.
    return ticket == serving_ && (holders_ == 0 || (held_ + bytes <= bytes_ && bytes <= bytes_));
  });
  --waiting_;
  ++serving_;
  held_ += bytes;
  ++holders_;
  // The next ticket may fit too, so it must wake.
  changed_.notify_all();
}

void MemoryBudget::Give(uint64_t bytes) {
  const std::lock_guard<std::mutex> hold(lock_);
  held_ -= bytes;
  --holders_;
  changed_.notify_all();
}

int MemoryBudget::Waiting() {
  const std::lock_guard<std::mutex> hold(lock_);
  return waiting_;
}

}  // namespace sonavel::cli
