#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sonavel::cli {

// Memory shared by pieces of work that run at once. A piece starts when what
// it needs fits beside what the running ones hold, or when none runs: one
// that alone needs more than the whole runs alone. Pieces start in the order
// they asked, so that a large one is not passed by small ones for ever.
class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t bytes) : bytes_(bytes) {}

  uint64_t Bytes() const { return bytes_; }
  // Waits until `bytes` may be held, and holds them.
  void Take(uint64_t bytes);
  // Gives back what a Take held.
  void Give(uint64_t bytes);
  // The Takes waiting now.
  int Waiting();

 private:
  const uint64_t bytes_;
  std::mutex lock_;
  std::condition_variable changed_;
  uint64_t held_ = 0;
  int holders_ = 0;
  int waiting_ = 0;
  uint64_t next_ticket_ = 0, serving_ = 0;
};

// Holds memory of a budget for as long as it lives.
class HeldMemory {
 public:
  HeldMemory(MemoryBudget& budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {
    budget_.Take(bytes_);
  }
  ~HeldMemory() { budget_.Give(bytes_); }
  HeldMemory(const HeldMemory&) = delete;
  HeldMemory& operator=(const HeldMemory&) = delete;

 private:
  MemoryBudget& budget_;
  uint64_t bytes_;
};

}  // namespace sonavel::cli
