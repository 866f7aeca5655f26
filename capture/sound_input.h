#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "capture/capture_reader.h"
#include "controls/edition.h"

namespace sonavel {

// Reads a capture input period by period on a thread of its own and hands
// each block to `block`, on that thread, in order. An overrun is recovered,
// counted and told through `notice`; listening goes on. When the input goes
// away or fails, the thread ends and Failure() says why; `ended` is called
// last on that thread whichever way it ends.
class SoundInput {
 public:
  using Block = std::function<void(const int16_t* interleaved, int frames)>;
  using Notice = std::function<void(const std::string& message)>;

  SoundInput(std::unique_ptr<CaptureReader> reader, const CaptureTexts& texts);
  ~SoundInput();  // stops
  SoundInput(const SoundInput&) = delete;
  SoundInput& operator=(const SoundInput&) = delete;

  const CaptureReader& Reader() const { return *reader_; }

  void Start(Block block, Notice notice, std::function<void()> ended);
  // Ends the reading after the block in hand and waits for the thread.
  void Stop();

  // Read after Stop(): why the input ended by itself, if it did.
  const std::optional<std::string>& Failure() const { return failure_; }
  int Overruns() const { return overruns_; }

 private:
  void Run(const Block& block, const Notice& notice);

  std::unique_ptr<CaptureReader> reader_;
  const CaptureTexts& texts_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::optional<std::string> failure_;
  int overruns_ = 0;
};

}  // namespace sonavel
