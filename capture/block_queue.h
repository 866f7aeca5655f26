#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace sonavel {

// The captured blocks on their way from the capture thread to the thread
// that writes and measures them, so that a slow disk never holds up the
// reading of the input. It holds at most `limit_frames`: past that the
// capture thread waits, as an input faster than real time (a test's) must.
class BlockQueue {
 public:
  BlockQueue(int channels, int64_t limit_frames) : channels_(channels), limit_(limit_frames) {}

  // Waits while the queue is full; drops the block once it is closed.
  void Push(const int16_t* interleaved, int frames);
  // No more blocks come; Pop still hands out those already queued.
  void Close();
  // Waits for the next block: false once the queue is closed and empty.
  bool Pop(std::vector<int16_t>& interleaved);

 private:
  const int channels_;
  const int64_t limit_;
  std::mutex lock_;
  std::condition_variable ready_, room_;
  int64_t frames_ = 0;
  std::deque<std::vector<int16_t>> blocks_;
  bool closed_ = false;
};

}  // namespace sonavel
