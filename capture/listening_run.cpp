#include "capture/listening_run.h"

#include <algorithm>
#include <utility>

namespace sonavel {

// Ten seconds of sound in hand between the threads; past that the input
// waits, and a real one overruns, which is told.
ListeningRun::ListeningRun(SoundInput& input, int64_t frame_limit, SoundInput::Notice notice)
    : input_(input),
      limit_(frame_limit),
      notice_(std::move(notice)),
      queue_(input.Reader().Channels(), 10LL * input.Reader().Rate()) {}

int64_t ListeningRun::Run() {
  const int channels = input_.Reader().Channels();
  input_.Start([this](const int16_t* samples, int frames) { queue_.Push(samples, frames); },
               notice_, [this] { queue_.Close(); });
  int64_t frames = 0;
  std::vector<int16_t> block;
  while (frames < limit_ && queue_.Pop(block)) {
    const int64_t n =
        std::min<int64_t>(static_cast<int64_t>(block.size()) / channels, limit_ - frames);
    for (LiveListener* listener : listeners_) listener->Samples(block.data(), static_cast<int>(n));
    frames += n;
  }
  queue_.Close();
  input_.Stop();
  return frames;
}

void RecordingListener::Samples(const int16_t* interleaved, int frames) {
  if (failed_) return;
  failed_ = !file_.Append(interleaved, frames);
  if (failed_) run_.Stop();
}

}  // namespace sonavel
