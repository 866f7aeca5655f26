/*
 * A bounded queue under one lock: Push waits on room_, Pop waits on ready_, and each wakes the
 * other's side after its change.
 */
#include "capture/block_queue.h"

namespace sonavel {

void BlockQueue::Push(const int16_t* interleaved, int frames) {
  std::vector<int16_t> block(interleaved, interleaved + static_cast<ptrdiff_t>(frames) * channels_);
  {
    std::unique_lock<std::mutex> hold(lock_);
    // Room is tested before the block is added, so the last block may pass the limit, and one
    // larger than the limit still gets in instead of waiting for ever.
    room_.wait(hold, [this] { return closed_ || frames_ < limit_; });
    if (closed_) return;
    blocks_.push_back(std::move(block));
    frames_ += frames;
  }
  ready_.notify_one();
}

void BlockQueue::Close() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
  }
  ready_.notify_all();
  room_.notify_all();
}

bool BlockQueue::Pop(std::vector<int16_t>& interleaved) {
  std::unique_lock<std::mutex> hold(lock_);
  ready_.wait(hold, [this] { return closed_ || !blocks_.empty(); });
  if (blocks_.empty()) return false;
  interleaved = std::move(blocks_.front());
  blocks_.pop_front();
  frames_ -= static_cast<int64_t>(interleaved.size()) / channels_;
  hold.unlock();
  room_.notify_one();
  return true;
}

}  // namespace sonavel
