#pragma once

#include <cstdint>
#include <vector>

#include "capture/block_queue.h"
#include "capture/live_listener.h"
#include "capture/sound_input.h"
#include "wav/live_recording_file.h"

namespace sonavel {

// One listening run: the input's blocks handed to every listener in order,
// on the thread that calls Run, until `frame_limit` frames, the input's end
// or Stop. The input's notices (overruns) go to `notice`, on its thread.
class ListeningRun {
 public:
  ListeningRun(SoundInput& input, int64_t frame_limit, SoundInput::Notice notice);

  void Add(LiveListener& listener) { listeners_.push_back(&listener); }
  // From any thread, such as a signal's: the blocks captured so far are
  // still handed out, then Run returns.
  void Stop() { queue_.Close(); }
  // Starts the input and returns once the run is over and the input stopped:
  // the frames handed out. The input's Failure() tells whether it went away.
  int64_t Run();

 private:
  SoundInput& input_;
  const int64_t limit_;
  SoundInput::Notice notice_;
  BlockQueue queue_;
  std::vector<LiveListener*> listeners_;
};

// The kept recording as a listener of the run. A write that fails stops the
// run; the file keeps what its last flush counted.
class RecordingListener : public LiveListener {
 public:
  RecordingListener(LiveRecordingFile& file, ListeningRun& run) : file_(file), run_(run) {}
  void Samples(const int16_t* interleaved, int frames) override;
  bool Failed() const { return failed_; }

 private:
  LiveRecordingFile& file_;
  ListeningRun& run_;
  bool failed_ = false;
};

}  // namespace sonavel
