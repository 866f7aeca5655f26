#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "measure/flyby_measurement.h"
#include "measure/sound_ring.h"

namespace sonavel {

// A pass measured on live sound. Its times (the pass's and its points') count
// from the stream's start.
struct LivePass {
  double time_s = 0.0;  // its closest approach
  FlyByPass pass;
  // The end of the recede plateau the search looked at, and how much of the
  // stream had been heard when the pass was measured: their difference is
  // the wait for the report, in seconds of sound.
  double recede_end_s = 0.0;
  double heard_until_s = 0.0;
};

// A candidate measured on live sound and refused, as the measurement gives it
// (its time counts from the stream's start).
struct LiveRefusal {
  RejectedCandidate candidate;
  double heard_until_s = 0.0;
};

// Measures the passes in a stream of sound as it arrives. It keeps the most
// recent LiveWindowSeconds() of it and, after every LiveRunEverySeconds() of
// new sound, looks for passes in them with the measurement's own search,
// which follows the stream frame by frame; when one has been heard to the
// end of its recede plateau, the whole measurement runs on the kept sound
// from a side's reach before it, and the pass is reported, once. A refused
// candidate is reported once too, when that measurement measured no pass
// (as `measure` names the refused candidate only of a file without one).
class LiveMeasurement {
 public:
  // Worker: the measurements run on a thread of their own, so that Append
  // only copies; a run that falls due while one is busy waits for it.
  // InCall: they run inside Append, for results that do not depend on timing.
  enum class Runs { Worker, InCall };

  // `channels`: 1 or 2. A hint of a moment is left out: the stream has none.
  LiveMeasurement(int32_t rate, int channels, const MeasureSettings& settings,
                  Runs runs = Runs::Worker);
  ~LiveMeasurement();
  LiveMeasurement(const LiveMeasurement&) = delete;
  LiveMeasurement& operator=(const LiveMeasurement&) = delete;

  // Interleaved frames, in stream order.
  void Append(const int16_t* interleaved, int frames);
  void Append(const float* interleaved, int frames);
  // The stream has ended: measures what is kept of it, a pass at its very
  // end included, and returns when every run is done.
  void Finish();

  // What was reported since the last call, in the order found.
  std::vector<LivePass> TakeFinished();
  std::vector<LiveRefusal> TakeRefused();

  int64_t FramesHeard() const { return ring_.FramesHeard(); }
  // The memory of the sound kept and of the copy a run works on.
  std::size_t SoundMemoryBytes() const;

 private:
  struct RunState;  // the searches and what was reported, carried between runs
  void Due();
  void Submit(bool final);
  void WorkerLoop();
  void Measure(const HeldWindow& window, bool final);

  int32_t rate_;
  MeasureSettings settings_;
  Runs runs_;
  SoundRing ring_;
  int64_t next_run_frame_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  HeldWindow job_;  // the run's copy of the kept sound: the worker's while busy_
  bool job_final_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::vector<LivePass> finished_;
  std::vector<LiveRefusal> refused_;
  std::unique_ptr<RunState> state_;  // touched by the runs only
  std::thread worker_;
};

// How much sound is kept, and how often the search runs, in seconds of sound.
double LiveWindowSeconds();
double LiveRunEverySeconds();

}  // namespace sonavel
